#pragma once
// The seam between the USB worker (LibusbThread) and a USB stack: exactly the calls the worker
// makes, with libusb's meaning and numbers but none of its types. LibusbBackend forwards them to
// libusb-1.0; VirtualControllerBackend (sim/controller) answers them as the cabinet's controller
// board. The worker's text protocol and replies read the same on either side.
//
// Threads: the worker thread makes every call except handleEventsTimeout(), which the event
// thread makes; completion callbacks run on the event thread, inside handleEventsTimeout().
// Implementations are safe for that split. A callback may call submitTransfer() on its own
// transfer (to resubmit it) and nothing else of the backend.
//
// Ownership: the backend owns devices, handles and transfers (each named by a number, 0 = none)
// and every buffer. A device number stays valid until the next getDeviceList() or exit(); a handle
// until close(); a transfer until freeTransfer(). The data a callback sees is valid only during
// the callback. Nothing is thrown; failures are the negative Error values.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UsbBackend {
public:
    // Result codes: 0 or a count for success, a negative value for failure. The numbers and
    // errorName() texts are libusb's ("LIBUSB_ERROR_NO_DEVICE" for -4), so replies carry them as they are.
    enum Error {
        Success = 0,
        ErrorIo = -1,
        ErrorInvalidParam = -2,
        ErrorAccess = -3,
        ErrorNoDevice = -4,
        ErrorNotFound = -5,
        ErrorBusy = -6,
        ErrorTimeout = -7,
        ErrorOverflow = -8,
        ErrorPipe = -9,
        ErrorInterrupted = -10,
        ErrorNoMem = -11,
        ErrorNotSupported = -12,
        ErrorOther = -99,
    };

    // How an asynchronous transfer ended (libusb's transfer statuses).
    enum class TransferStatus { Completed, Error, TimedOut, Cancelled, Stall, NoDevice, Overflow };

    using DeviceId = uint64_t;
    using Handle = uint64_t;
    using TransferId = uint64_t;

    struct Device {
        DeviceId id = 0;
        uint8_t busNumber = 0;
        uint8_t address = 0;
    };

    // The fields of the standard device descriptor the worker reads.
    struct DeviceDescriptor {
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        uint16_t bcdDevice = 0;
        uint8_t manufacturerIndex = 0;
        uint8_t productIndex = 0;
        uint8_t serialNumberIndex = 0; // 0: the device has no serial-number string
    };

    struct TransferResult {
        TransferId transfer = 0;
        Handle handle = 0;
        uint8_t endpoint = 0;
        TransferStatus status = TransferStatus::Error;
        const uint8_t *data = nullptr; // the bytes received (IN transfers), valid during the callback
        int actualLength = 0;
    };
    using TransferCallback = std::function<void(const TransferResult &)>;

    virtual ~UsbBackend() = default;

    // A short name for logs and the window title ("libusb", "virtual cabinet").
    virtual const char *name() const = 0;

    // libusb_init / libusb_exit on the default context. init() may be called again after exit().
    virtual int init() = 0;
    virtual void exit() = 0;

    // libusb_get_device_list (+ free of the previous list): the devices now attached.
    // Returns their count or an Error.
    virtual int getDeviceList(std::vector<Device> *devices) = 0;
    // libusb_get_device_descriptor.
    virtual int getDeviceDescriptor(DeviceId device, DeviceDescriptor *descriptor) = 0;

    // libusb_open / libusb_close.
    virtual int open(DeviceId device, Handle *handle) = 0;
    virtual void close(Handle handle) = 0;
    // libusb_get_string_descriptor_ascii: at most `maxLength` bytes of string `index` into `text`.
    // Returns the number of bytes or an Error.
    virtual int getStringDescriptorAscii(Handle handle, uint8_t index, std::string *text, int maxLength) = 0;
    // libusb_claim_interface / libusb_release_interface.
    virtual int claimInterface(Handle handle, int interfaceNumber) = 0;
    virtual int releaseInterface(Handle handle, int interfaceNumber) = 0;

    // libusb_bulk_transfer on an OUT endpoint (synchronous write). `transferred` gets the bytes sent.
    virtual int bulkWrite(Handle handle, uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                          unsigned timeoutMs) = 0;

    // libusb_alloc_transfer + libusb_fill_bulk_transfer for an IN endpoint: a read of up to `length`
    // bytes ending after `timeoutMs` (0: never) with `callback`. Returns 0 when it cannot be made.
    virtual TransferId allocBulkReadTransfer(Handle handle, uint8_t endpoint, int length, unsigned timeoutMs,
                                             TransferCallback callback) = 0;
    // libusb_submit_transfer: starts (or restarts, after its callback) the transfer.
    virtual int submitTransfer(TransferId transfer) = 0;
    // libusb_cancel_transfer: asks a submitted transfer to end; its callback then reports
    // Cancelled from a later handleEventsTimeout(). ErrorNotFound when it is not in flight.
    virtual int cancelTransfer(TransferId transfer) = 0;
    // libusb_free_transfer: only for a transfer that is not in flight (never submitted, or its
    // callback has run without resubmitting).
    virtual void freeTransfer(TransferId transfer) = 0;

    // libusb_handle_events_timeout: waits up to `timeoutMs` for transfers to end and runs their
    // callbacks on the calling thread. Returns 0 or an Error.
    virtual int handleEventsTimeout(int timeoutMs) = 0;

    // libusb_error_name: the name of an Error value ("LIBUSB_ERROR_OTHER" for unknown ones).
    virtual const char *errorName(int code) const = 0;

    // libusb_clear_halt: after a read ended in Stall, clears the endpoint (worker thread, never
    // inside a callback). The default answers ErrorNotSupported.
    virtual int clearHalt(Handle handle, uint8_t endpoint)
    {
        (void)handle;
        (void)endpoint;
        return ErrorNotSupported;
    }
    // libusb_interrupt_event_handler: makes a running handleEventsTimeout() return at once (any
    // thread). The default does nothing: the running pass then ends at its time-out.
    virtual void interruptEventHandler() {}
};
