#pragma once
// Two libusb calls the worker uses when a backend offers them: clearing a stalled endpoint and
// interrupting a running event wait. A backend without them still works: a stalled read is then
// reported as stopped, and stopping the event thread waits out its current pass.
#include "UsbBackend.h"

class UsbBackendExtras {
public:
    virtual ~UsbBackendExtras() = default;
    // libusb_clear_halt (worker thread, never inside a callback).
    virtual int clearHalt(UsbBackend::Handle handle, uint8_t endpoint) = 0;
    // libusb_interrupt_event_handler.
    virtual void interruptEventHandler() = 0;

    static UsbBackendExtras *of(UsbBackend *backend) { return dynamic_cast<UsbBackendExtras *>(backend); }
};
