#pragma once
// A scripted USB stack for the worker's tests: devices are set up by the test, writes are recorded,
// and reads end only when the test says how (data, time-out, stall, error, device gone) or when the
// worker cancels them. Callbacks run inside handleEventsTimeout() on the calling (event) thread,
// as with libusb.
//
// It also checks the rules of the seam: a transfer is never freed, nor its handle closed, while it
// is in flight, and nothing is used after exit(). Broken rules are counted in violations().
// A callback runs on a copy of its function, as LibusbBackend does, so the transfer may be freed
// once the worker's own code in the callback is done.
//
// Faults on request: writes that hang until released (holdWrites), cancels that the stack takes
// but does not answer until told (silentCancels, answerCancels).
// Thread-safe: one mutex guards everything; it is released while a callback runs.
#include "UsbBackend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeUsbBackend : public UsbBackend {
public:
    struct FakeDevice {
        uint16_t vid = 0x59A1;
        uint16_t pid = 0x17D4;
        uint8_t bus = 1;
        uint8_t address = 7;
        std::string serial = "SN-1"; // empty: no serial-number string
        int claimResult = 0;
        int openResult = 0;
    };

    // Set up by the test before use.
    int initResult = 0;
    int descriptorResult = 0;
    int listResult = 0; // < 0 makes getDeviceList fail
    std::atomic<int> writeResult{0}; // may change while the worker writes
    int clearHaltResult = 0;
    int submitResult = 0; // applies to every submit while set
    bool silentCancels = false; // set before the cancel; answerCancels() ends them

    // While held, bulkWrite() waits (the hung USB call); writeWaiting() tells that one does.
    void holdWrites(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdWrites = hold;
        m_cond.notify_all();
    }
    bool writeWaiting() const { std::lock_guard<std::mutex> lock(m_mutex); return m_writeWaiting; }
    // Answers every cancel taken silently so far.
    void answerCancels()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (TransferId id : m_silent)
            m_completions.push_back({id, TransferStatus::Cancelled, {}});
        m_silent.clear();
        m_cond.notify_all();
    }

    void addDevice(const FakeDevice &device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.push_back(device);
    }

    const char *name() const override { return "fake"; }

    int init() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_initCalls;
        if (initResult == 0)
            m_live = true;
        return initResult;
    }
    void exit() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_exitCalls;
        if (m_eventsRunning)
            ++m_violations; // the event thread must be stopped first
        m_live = false;
    }
    int getDeviceList(std::vector<Device> *devices) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        checkLive();
        devices->clear();
        if (listResult < 0)
            return listResult;
        for (size_t i = 0; i < m_devices.size(); ++i)
            devices->push_back({DeviceId(i + 1), m_devices[i].bus, m_devices[i].address});
        return int(m_devices.size());
    }
    int getDeviceDescriptor(DeviceId device, DeviceDescriptor *descriptor) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (descriptorResult < 0)
            return descriptorResult;
        const FakeDevice &d = m_devices.at(device - 1);
        descriptor->vendorId = d.vid;
        descriptor->productId = d.pid;
        descriptor->serialNumberIndex = d.serial.empty() ? 0 : 3;
        return 0;
    }
    int open(DeviceId device, Handle *handle) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        checkLive();
        const FakeDevice &d = m_devices.at(device - 1);
        if (d.openResult < 0)
            return d.openResult;
        *handle = m_nextId++;
        m_handles[*handle] = {device, false, false};
        return 0;
    }
    void close(Handle handle) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &t : m_transfers)
            if (t.second.handle == handle && t.second.inFlight)
                ++m_violations;
        if (!m_handles.erase(handle))
            ++m_violations;
    }
    int getStringDescriptorAscii(Handle handle, uint8_t, std::string *text, int maxLength) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const FakeDevice &d = m_devices.at(m_handles.at(handle).device - 1);
        *text = d.serial.substr(0, size_t(maxLength));
        return int(text->size());
    }
    int claimInterface(Handle handle, int interfaceNumber) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto &h = m_handles.at(handle);
        const FakeDevice &d = m_devices.at(h.device - 1);
        if (d.claimResult < 0)
            return d.claimResult;
        h.claimed = interfaceNumber == 1;
        return 0;
    }
    int releaseInterface(Handle handle, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_handles.find(handle);
        if (it == m_handles.end())
            return ErrorNotFound;
        for (const auto &t : m_transfers)
            if (t.second.handle == handle && t.second.inFlight)
                ++m_violations;
        it->second.claimed = false;
        return 0;
    }
    int clearHalt(Handle, uint8_t endpoint) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clearedHalts.push_back(endpoint);
        return clearHaltResult;
    }
    int bulkWrite(Handle handle, uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                  unsigned timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        checkLive();
        *transferred = 0;
        if (!m_handles.count(handle))
            return ErrorNotFound;
        m_writes.push_back({endpoint, QByteArray(reinterpret_cast<const char *>(data), length), timeoutMs});
        m_writeWaiting = m_holdWrites;
        m_cond.wait(lock, [this] { return !m_holdWrites; });
        m_writeWaiting = false;
        if (writeResult < 0)
            return writeResult;
        *transferred = length;
        return 0;
    }
    TransferId allocBulkReadTransfer(Handle handle, uint8_t endpoint, int length, unsigned timeoutMs,
                                     TransferCallback callback) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const TransferId id = m_nextId++;
        m_transfers[id] = {handle, endpoint, length, timeoutMs, std::move(callback), false, 0};
        return id;
    }
    int submitTransfer(TransferId transfer) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto &t = m_transfers.at(transfer);
        if (t.inFlight)
            ++m_violations;
        if (submitResult < 0)
            return submitResult;
        t.inFlight = true;
        ++t.submits;
        m_cond.notify_all();
        return 0;
    }
    int cancelTransfer(TransferId transfer) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto &t = m_transfers.at(transfer);
        ++m_cancels;
        if (!t.inFlight || t.ending)
            return ErrorNotFound;
        t.ending = true;
        if (silentCancels) {
            m_silent.push_back(transfer);
            return 0;
        }
        m_completions.push_back({transfer, TransferStatus::Cancelled, {}});
        m_cond.notify_all();
        return 0;
    }
    void freeTransfer(TransferId transfer) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_transfers.find(transfer);
        if (it == m_transfers.end() || it->second.inFlight)
            ++m_violations;
        else
            m_transfers.erase(it);
    }
    int handleEventsTimeout(int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_eventsRunning = true;
        ++m_eventPasses;
        m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return !m_completions.empty() || m_interrupt; });
        m_interrupt = false;
        while (!m_completions.empty()) {
            Completion c = m_completions.front();
            m_completions.pop_front();
            auto &t = m_transfers.at(c.transfer);
            t.inFlight = false;
            t.ending = false;
            TransferResult r;
            r.transfer = c.transfer;
            r.handle = t.handle;
            r.endpoint = t.endpoint;
            r.status = c.status;
            std::vector<uint8_t> data(c.data.begin(), c.data.end());
            r.data = data.data();
            r.actualLength = int(data.size());
            TransferCallback cb = t.callback;
            lock.unlock();
            cb(r);
            lock.lock();
        }
        m_eventsRunning = false;
        m_cond.notify_all();
        return 0;
    }
    void interruptEventHandler() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupt = true;
        m_cond.notify_all();
    }
    const char *errorName(int code) const override { return code == ErrorNoDevice ? "LIBUSB_ERROR_NO_DEVICE" : "LIBUSB_ERROR_OTHER"; }

    // ---- test side

    // Ends the read in flight on `handle` with `status` (and data for Completed). False when no
    // read is in flight there.
    bool endRead(Handle handle, TransferStatus status, const QByteArray &data = QByteArray())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &t : m_transfers) {
            if (t.second.handle == handle && t.second.inFlight && !t.second.ending) {
                t.second.ending = true;
                m_completions.push_back({t.first, status, std::vector<uint8_t>(data.begin(), data.end())});
                m_cond.notify_all();
                return true;
            }
        }
        return false;
    }
    // The handle of the only open device, 0 if none or several.
    Handle onlyHandle() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handles.size() == 1 ? m_handles.begin()->first : 0;
    }
    bool readInFlight(Handle handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &t : m_transfers)
            if (t.second.handle == handle && t.second.inFlight)
                return true;
        return false;
    }
    int submitsOn(Handle handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &t : m_transfers)
            if (t.second.handle == handle)
                return t.second.submits;
        return 0;
    }
    struct Write {
        uint8_t endpoint;
        QByteArray bytes;
        unsigned timeoutMs;
    };
    std::vector<Write> writes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writes;
    }
    std::vector<uint8_t> clearedHalts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clearedHalts;
    }
    int openHandles() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_handles.size());
    }
    int liveTransfers() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_transfers.size());
    }
    int initCalls() const { std::lock_guard<std::mutex> lock(m_mutex); return m_initCalls; }
    int exitCalls() const { std::lock_guard<std::mutex> lock(m_mutex); return m_exitCalls; }
    int cancels() const { std::lock_guard<std::mutex> lock(m_mutex); return m_cancels; }
    int eventPasses() const { std::lock_guard<std::mutex> lock(m_mutex); return m_eventPasses; }
    int violations() const { std::lock_guard<std::mutex> lock(m_mutex); return m_violations; }
    bool live() const { std::lock_guard<std::mutex> lock(m_mutex); return m_live; }

private:
    struct HandleEntry {
        DeviceId device;
        bool claimed;
        bool unused;
    };
    struct TransferEntry {
        Handle handle;
        uint8_t endpoint;
        int length;
        unsigned timeoutMs;
        TransferCallback callback;
        bool inFlight;
        int submits;
        bool ending = false;
    };
    struct Completion {
        TransferId transfer;
        TransferStatus status;
        std::vector<uint8_t> data;
    };
    void checkLive()
    {
        if (!m_live)
            ++m_violations;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<FakeDevice> m_devices;
    std::map<Handle, HandleEntry> m_handles;
    std::map<TransferId, TransferEntry> m_transfers;
    std::deque<Completion> m_completions;
    std::vector<Write> m_writes;
    std::vector<uint8_t> m_clearedHalts;
    uint64_t m_nextId = 1;
    bool m_live = false;
    bool m_interrupt = false;
    bool m_eventsRunning = false;
    bool m_holdWrites = false;
    bool m_writeWaiting = false;
    std::vector<TransferId> m_silent;
    int m_initCalls = 0, m_exitCalls = 0, m_cancels = 0, m_eventPasses = 0, m_violations = 0;
};
