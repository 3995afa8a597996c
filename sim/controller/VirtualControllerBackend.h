#pragma once
// The cabinet's controller board behind the USB worker's seam: a UsbBackend that lists one
// controller (vendor 0x59A1, product 0x17D4, bus 1, a serial number), takes command frames written
// to bulk OUT 0x03, applies them to the cabinet (VirtualControllerBoard) and completes bulk IN 0x81
// reads with reply and event frames, one frame per transfer, in the order they were produced.
// Reads time out after their timeout in the cabinet's simulated time.
//
// Failure injection (tests call it; NIVO_SIM_FAULTS and the scene's faults set it at creation):
// the controller unplugged (gone from the list; open handles fail with ErrorNoDevice, reads end
// with NoDevice; plugging back lists it at a new address), replies late (held back for a
// simulated delay) or missing (dropped). Door events are never delayed or dropped.
//
// Threads: as UsbBackend. One lock guards devices, handles, transfers and the output queue; it is
// never held while the cabinet is called or a callback runs. A waiting handleEventsTimeout() wakes
// for the worker's calls, for any change of the cabinet (a door opened by a test) and for
// interruptEventHandler(). Use one backend per cabinet: it takes the cabinet's events.
#include "UsbBackend.h"
#include "VirtualControllerBoard.h"

#include <QString>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VirtualCabinet;

class VirtualControllerBackend : public UsbBackend {
public:
    static constexpr uint16_t kVendorId = 0x59A1;
    static constexpr uint16_t kProductId = 0x17D4;
    static constexpr uint8_t kOutEndpoint = 0x03;
    static constexpr uint8_t kInEndpoint = 0x81;
    static constexpr int kInterface = 1;
    static constexpr uint8_t kBus = 1;
    static constexpr uint8_t kAddress = 7;
    static constexpr const char *kSerial = "NVC-0A17D4-0301";
    static constexpr uint8_t kSerialIndex = 3;

    explicit VirtualControllerBackend(VirtualCabinet &cabinet);
    // On the process-wide cabinet.
    VirtualControllerBackend();
    ~VirtualControllerBackend() override;

    const char *name() const override { return "virtual cabinet"; }
    int init() override;
    void exit() override;
    int getDeviceList(std::vector<Device> *devices) override;
    int getDeviceDescriptor(DeviceId device, DeviceDescriptor *descriptor) override;
    int open(DeviceId device, Handle *handle) override;
    void close(Handle handle) override;
    int getStringDescriptorAscii(Handle handle, uint8_t index, std::string *text, int maxLength) override;
    int claimInterface(Handle handle, int interfaceNumber) override;
    int releaseInterface(Handle handle, int interfaceNumber) override;
    int bulkWrite(Handle handle, uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                  unsigned timeoutMs) override;
    TransferId allocBulkReadTransfer(Handle handle, uint8_t endpoint, int length, unsigned timeoutMs,
                                     TransferCallback callback) override;
    int submitTransfer(TransferId transfer) override;
    int cancelTransfer(TransferId transfer) override;
    void freeTransfer(TransferId transfer) override;
    int handleEventsTimeout(int timeoutMs) override;
    const char *errorName(int code) const override;
    int clearHalt(Handle handle, uint8_t endpoint) override;
    void interruptEventHandler() override;

    // Failure injection.
    void setUnplugged(bool unplugged);
    bool unplugged() const;
    void setReplyDelayMs(int ms);
    // Drops the next `count` replies; -1 drops every reply, 0 none.
    void setRepliesMissing(int count);
    // The next read of the controller ends in Stall, and so does every read until clearHalt().
    void stallNextRead();
    // Controller faults of a fault text (SimFaults syntax); others are left to their owners.
    bool applyFaultSpec(const QString &spec, QString *error = nullptr);

    // Another device on the bus (tests of filtering): listed, opened and read like any device,
    // it never answers.
    void addOtherDevice(uint16_t vendorId, uint16_t productId, uint8_t bus, uint8_t address, const std::string &serial);

    // Counters for tests.
    int acceptedFrames() const;
    int rejectedFrames() const;
    int pendingFrames() const;
    int openHandles() const;

    VirtualCabinet &cabinet() { return m_cabinet; }

private:
    struct DeviceEntry {
        DeviceId id;
        DeviceDescriptor descriptor;
        uint8_t bus, address;
        std::string serial;
        bool controller;
    };
    struct HandleEntry {
        DeviceId device;
        int generation;
        bool claimed = false;
    };
    enum class TransferState { Idle, Submitted, Cancelling };
    struct TransferEntry {
        Handle handle;
        uint8_t endpoint;
        int length;
        unsigned timeoutMs;
        TransferCallback callback;
        TransferState state = TransferState::Idle;
        double submittedAt = 0;
        uint64_t order = 0;
        std::shared_ptr<std::vector<uint8_t>> buffer;
    };
    struct Pending {
        double deliverAt;
        SimFrame bytes;
    };
    struct Completion {
        TransferId id;
        TransferCallback callback;
        TransferResult result;
        std::shared_ptr<std::vector<uint8_t>> buffer;
    };

    const DeviceEntry *deviceLocked(DeviceId id) const;
    bool handleAliveLocked(const HandleEntry &h) const;
    void queueFramesLocked(std::vector<SimFrame> frames, const std::vector<bool> &isReply, double now);
    void pollCabinet();
    std::vector<Completion> collectLocked(double now);
    double nextDueLocked() const;
    void wakeEvents();

    VirtualCabinet &m_cabinet;
    VirtualControllerBoard m_board;          // used under m_boardMutex (calls the cabinet)
    std::mutex m_boardMutex;

    mutable std::mutex m_mutex;
    int m_initCount = 0;
    std::vector<DeviceEntry> m_others;
    int m_generation = 0;                    // bumps at every unplug
    bool m_unplugged = false;
    std::map<Handle, HandleEntry> m_handles;
    std::map<TransferId, TransferEntry> m_transfers;
    std::deque<Pending> m_output;
    Handle m_nextHandle = 1;
    TransferId m_nextTransfer = 1;
    uint64_t m_submitOrder = 0;
    int m_replyDelayMs = 0;
    int m_repliesMissing = 0;
    bool m_stallPending = false;
    bool m_halted = false;
    std::atomic<bool> m_wake{false};
    std::atomic<bool> m_interrupt{false};
};
