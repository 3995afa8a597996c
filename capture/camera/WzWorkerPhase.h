#pragma once
// The camera worker's progress as one value, and which requests of the GUI thread each value
// accepts. The worker loop switches on the phase; the GUI thread's requests stay a mailbox of
// flags that the worker takes up, and are checked against the phase (one access check) before
// they are left there. Pure; any thread.
#include "WzAbstractCamera.h"

namespace WzWorkerPhase {

enum class Phase {
    Closed,          // no worker: never connected, or the worker loop has ended
    Connecting,      // the worker opens the camera
    Failed,          // opening failed; the worker has ended or is ending
    Idle,            // connected, nothing running
    Previewing,      // continuous acquisition running
    StoppingPreview, // the camera refused to stop the stream; stopping again with a back-off
    Capturing,       // a capture request is active (from its acceptance to its end)
    Finishing,       // the last frame of the request arrived and is being saved
    Lost             // the camera stopped answering; waiting until it answers again
};

enum class Request { PreviewOn, PreviewOff, Capture, Abort };

// The answer of a request in a phase: WzAbstractCamera::Accepted, Busy or NotReady. An abort
// that is not Accepted is ignored without a report.
WzAbstractCamera::RequestResult answer(Phase phase, Request request);

const char *name(Phase phase);

} // namespace WzWorkerPhase
