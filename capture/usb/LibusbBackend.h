#pragma once
// The real side of the USB seam: forwards every call to libusb-1.0 on its default context.
//
// Ids handed out (devices, handles, transfers) are our own numbers mapped to libusb's objects, so a
// stale id is refused instead of dereferenced. The maps are guarded by m_mutex, which is never held
// across a libusb call (libusb may take its event lock inside, and callbacks run under it).
// Read buffers are owned by their transfer record and freed with it.
#include "UsbBackend.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct libusb_device;
struct libusb_device_handle;
struct libusb_transfer;

class LibusbBackend : public UsbBackend {
public:
    LibusbBackend();
    ~LibusbBackend() override;

    const char *name() const override { return "libusb"; }
    int init() override;
    void exit() override;
    int getDeviceList(std::vector<Device> *devices) override;
    int getDeviceDescriptor(DeviceId device, DeviceDescriptor *descriptor) override;
    int open(DeviceId device, Handle *handle) override;
    void close(Handle handle) override;
    int getStringDescriptorAscii(Handle handle, uint8_t index, std::string *text, int maxLength) override;
    int claimInterface(Handle handle, int interfaceNumber) override;
    int releaseInterface(Handle handle, int interfaceNumber) override;
    int clearHalt(Handle handle, uint8_t endpoint) override;
    int bulkWrite(Handle handle, uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                  unsigned timeoutMs) override;
    TransferId allocBulkReadTransfer(Handle handle, uint8_t endpoint, int length, unsigned timeoutMs,
                                     TransferCallback callback) override;
    int submitTransfer(TransferId transfer) override;
    int cancelTransfer(TransferId transfer) override;
    void freeTransfer(TransferId transfer) override;
    int handleEventsTimeout(int timeoutMs) override;
    void interruptEventHandler() override;
    const char *errorName(int code) const override;

private:
    struct Transfer {
        TransferId id = 0;
        Handle handle = 0;
        uint8_t endpoint = 0;
        libusb_transfer *transfer = nullptr;
        std::unique_ptr<uint8_t[]> buffer;
        TransferCallback callback;
    };
    static void transferDone(libusb_transfer *transfer);
    libusb_device_handle *handleOf(Handle handle);
    Transfer *transferOf(TransferId transfer);
    void freeDeviceList();

    std::mutex m_mutex;
    std::atomic<bool> m_initialised{false};
    libusb_device **m_list = nullptr;
    std::vector<libusb_device *> m_devices; // index + 1 is the DeviceId
    std::map<Handle, libusb_device_handle *> m_handles;
    std::map<TransferId, std::unique_ptr<Transfer>> m_transfers;
    uint64_t m_nextId = 1;
};
