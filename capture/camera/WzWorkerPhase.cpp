#include "WzWorkerPhase.h"

namespace WzWorkerPhase {

WzAbstractCamera::RequestResult answer(Phase phase, Request request)
{
    using R = WzAbstractCamera::RequestResult;
    switch (phase) {
    case Phase::Closed:
    case Phase::Failed:
    case Phase::Lost:
        return R::NotReady;
    case Phase::Connecting:
    case Phase::Idle:
    case Phase::Previewing:
    case Phase::StoppingPreview:
        // A request left while connecting is taken up once connected, or answered when the
        // connection fails. Nothing to abort yet.
        return request == Request::Abort ? R::NotReady : R::Accepted;
    case Phase::Capturing:
        // A preview stop is answered at once (nothing is streaming during a capture).
        return request == Request::PreviewOff || request == Request::Abort ? R::Accepted : R::Busy;
    case Phase::Finishing:
        // Too late to abort: the last frame is saved and the request finishes.
        return request == Request::PreviewOff ? R::Accepted : R::Busy;
    }
    return R::NotReady;
}

const char *name(Phase phase)
{
    switch (phase) {
    case Phase::Closed: return "Closed";
    case Phase::Connecting: return "Connecting";
    case Phase::Failed: return "Failed";
    case Phase::Idle: return "Idle";
    case Phase::Previewing: return "Previewing";
    case Phase::StoppingPreview: return "StoppingPreview";
    case Phase::Capturing: return "Capturing";
    case Phase::Finishing: return "Finishing";
    case Phase::Lost: return "Lost";
    }
    return "?";
}

} // namespace WzWorkerPhase
