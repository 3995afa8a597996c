/*
 * Simulates a libusb-style USB back end for the cabinet controller: one controller device whose id
 * is 1000 plus the attachment generation, and other devices added for tests. Writes to the
 * controller's OUT endpoint go to the VirtualControllerBoard; its replies, together with frames
 * the board makes from cabinet events, queue in m_output, each with a delivery time on the cabinet
 * clock. handleEventsTimeout polls the cabinet, completes submitted read transfers in submission
 * order from that queue (or as cancelled, no-device, stalled or timed out) and runs their
 * callbacks outside the lock; otherwise it waits on the cabinet clock. m_mutex guards handles,
 * transfers and the queue, and m_boardMutex guards the board; the two are taken one after the
 * other, never nested. Injected faults (unplug, reply delay, missing replies, stall) change what
 * the reads see.
 */
#include "VirtualControllerBackend.h"

#include "SimFaults.h"
#include "VirtualCabinet.h"
#include "WzLogSimController.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {
// Infinity means no deadline, so std::min with any real time picks that time.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr size_t kOutputMax = 1024; // frames nobody reads are dropped beyond this

// Real elapsed milliseconds, used for handleEventsTimeout's wall-clock limit, apart from the
// cabinet clock.
double realMsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

VirtualControllerBackend::VirtualControllerBackend(VirtualCabinet &cabinet) : m_cabinet(cabinet), m_board(cabinet)
{
    QString error;
    const QString spec = cabinet.faultSpec();
    // Faults named in the cabinet's fault text apply at construction; an invalid value only logs a
    // warning and the backend is still built.
    if (!spec.isEmpty() && !applyFaultSpec(spec, &error))
        qCWarning(wzLogSimController, "Virtual controller: %s", qPrintable(error));
}

// Without an argument, the backend uses the process-wide shared cabinet.
VirtualControllerBackend::VirtualControllerBackend() : VirtualControllerBackend(VirtualCabinet::shared()) {}

VirtualControllerBackend::~VirtualControllerBackend() = default;

const char *VirtualControllerBackend::errorName(int code) const
{
    switch (code) {
    case Success: return "LIBUSB_SUCCESS";
    case ErrorIo: return "LIBUSB_ERROR_IO";
    case ErrorInvalidParam: return "LIBUSB_ERROR_INVALID_PARAM";
    case ErrorAccess: return "LIBUSB_ERROR_ACCESS";
    case ErrorNoDevice: return "LIBUSB_ERROR_NO_DEVICE";
    case ErrorNotFound: return "LIBUSB_ERROR_NOT_FOUND";
    case ErrorBusy: return "LIBUSB_ERROR_BUSY";
    case ErrorTimeout: return "LIBUSB_ERROR_TIMEOUT";
    case ErrorOverflow: return "LIBUSB_ERROR_OVERFLOW";
    case ErrorPipe: return "LIBUSB_ERROR_PIPE";
    case ErrorInterrupted: return "LIBUSB_ERROR_INTERRUPTED";
    case ErrorNoMem: return "LIBUSB_ERROR_NO_MEM";
    case ErrorNotSupported: return "LIBUSB_ERROR_NOT_SUPPORTED";
    // Every code not listed maps to the OTHER name.
    default: return "LIBUSB_ERROR_OTHER";
    }
}

// --- devices ----------------------------------------------------------------------------------

int VirtualControllerBackend::init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Calls to init are counted; only the exit that brings the count back to zero drops the state.
    ++m_initCount;
    return Success;
}

void VirtualControllerBackend::exit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An exit without a matching init is ignored, so the count never goes below zero.
    if (m_initCount == 0)
        return;
    if (--m_initCount == 0) {
        // Every open handle, transfer and queued frame is dropped; m_others and the generation are
        // kept.
        m_handles.clear();
        m_transfers.clear();
        m_output.clear();
    }
}

const VirtualControllerBackend::DeviceEntry *VirtualControllerBackend::deviceLocked(DeviceId id) const
{
    // The controller entry is rebuilt on each lookup into a thread_local, so the returned pointer
    // is valid only on this thread until its next lookup.
    static thread_local DeviceEntry controller;
    // The controller's id is 1000 + generation, so after an unplug (generation 1 to 2) id 1001 no
    // longer matches and the device shows up as 1002.
    if (id == static_cast<DeviceId>(1000 + m_generation) && !m_unplugged) {
        controller.id = id;
        controller.descriptor = DeviceDescriptor();
        controller.descriptor.vendorId = kVendorId;
        controller.descriptor.productId = kProductId;
        controller.descriptor.bcdDevice = 0x0100;
        controller.descriptor.manufacturerIndex = 1;
        controller.descriptor.productIndex = 2;
        controller.descriptor.serialNumberIndex = kSerialIndex;
        controller.bus = kBus;
        // The address moves with the generation, modulo 100, so each reattachment also gets a new
        // address.
        controller.address = static_cast<uint8_t>(kAddress + m_generation % 100);
        controller.serial = kSerial;
        controller.controller = true;
        return &controller;
    }
    // Other devices have ids 1, 2, ... from addOtherDevice, below the controller's ids while there
    // are fewer than 1000.
    for (const DeviceEntry &d : m_others)
        if (d.id == id)
            return &d;
    return nullptr;
}

int VirtualControllerBackend::getDeviceList(std::vector<Device> *devices)
{
    if (!devices)
        return ErrorInvalidParam;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Listing needs init; on success the result is the device count, with the controller listed
    // last.
    if (m_initCount == 0)
        return ErrorOther;
    devices->clear();
    for (const DeviceEntry &d : m_others)
        devices->push_back(Device{d.id, d.bus, d.address});
    if (!m_unplugged) {
        const DeviceEntry *c = deviceLocked(1000 + m_generation);
        devices->push_back(Device{c->id, c->bus, c->address});
    }
    return static_cast<int>(devices->size());
}

int VirtualControllerBackend::getDeviceDescriptor(DeviceId device, DeviceDescriptor *descriptor)
{
    if (!descriptor)
        return ErrorInvalidParam;
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceEntry *d = deviceLocked(device);
    if (!d)
        return ErrorNoDevice;
    *descriptor = d->descriptor;
    return Success;
}

int VirtualControllerBackend::open(DeviceId device, Handle *handle)
{
    if (!handle)
        return ErrorInvalidParam;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!deviceLocked(device))
        return ErrorNoDevice;
    // Each open gives a fresh handle, even for the same device; the handle records the current
    // generation.
    const Handle h = m_nextHandle++;
    m_handles[h] = HandleEntry{device, m_generation, false};
    *handle = h;
    return Success;
}

bool VirtualControllerBackend::handleAliveLocked(const HandleEntry &h) const
{
    // Controller handles die on unplug and stay dead after a replug, because the generation has
    // moved on; handles to other devices never die.
    if (h.device >= 1000)
        return !m_unplugged && h.generation == m_generation;
    return true;
}

void VirtualControllerBackend::close(Handle handle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Closing an unknown handle does nothing.
        if (m_handles.erase(handle) == 0)
            return;
        // Reads still in flight end as cancelled at the next event handling.
        for (auto &t : m_transfers)
            if (t.second.handle == handle && t.second.state == TransferState::Submitted)
                t.second.state = TransferState::Cancelling;
    }
    // The wake happens after the lock is released, so a waiting handleEventsTimeout delivers the
    // cancellations.
    wakeEvents();
}

int VirtualControllerBackend::getStringDescriptorAscii(Handle handle, uint8_t index, std::string *text, int maxLength)
{
    if (!text || maxLength <= 0)
        return ErrorInvalidParam;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return ErrorInvalidParam;
    if (!handleAliveLocked(it->second))
        return ErrorNoDevice;
    const DeviceEntry *d = deviceLocked(it->second.device);
    if (!d)
        return ErrorNoDevice;
    std::string s;
    // The serial-number index is checked first; index 0 never names a string, so a device without
    // a serial gets ErrorPipe for it.
    if (index == d->descriptor.serialNumberIndex && index != 0)
        s = d->serial;
    else if (index == 1 && d->controller)
        s = "Nivo";
    else if (index == 2 && d->controller)
        s = "Nivo Cabinet Controller";
    else
        return ErrorPipe; // no such string: the device stalls the request
    // Text longer than maxLength is cut to it; the return value is the length given back.
    if (static_cast<int>(s.size()) > maxLength)
        s.resize(maxLength);
    *text = s;
    return static_cast<int>(s.size());
}

int VirtualControllerBackend::claimInterface(Handle handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return ErrorInvalidParam;
    if (!handleAliveLocked(it->second))
        return ErrorNoDevice;
    if (interfaceNumber != kInterface)
        return ErrorNotFound;
    // Only one handle per device may hold the interface; another handle's claim returns ErrorBusy,
    // while the same handle may claim again.
    for (const auto &h : m_handles)
        if (h.first != handle && h.second.device == it->second.device && h.second.claimed)
            return ErrorBusy;
    it->second.claimed = true;
    return Success;
}

int VirtualControllerBackend::releaseInterface(Handle handle, int interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return ErrorInvalidParam;
    if (!handleAliveLocked(it->second))
        return ErrorNoDevice;
    if (interfaceNumber != kInterface || !it->second.claimed)
        return ErrorNotFound;
    it->second.claimed = false;
    return Success;
}

// --- writing: commands to the board -----------------------------------------------------------

int VirtualControllerBackend::bulkWrite(Handle handle, uint8_t endpoint, const uint8_t *data, int length,
                                        int *transferred, unsigned)
{
    // Zeroed first, so every early error reports 0 bytes sent.
    if (transferred)
        *transferred = 0;
    if ((!data && length > 0) || length < 0)
        return ErrorInvalidParam;
    bool controller;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_handles.find(handle);
        if (it == m_handles.end())
            return ErrorInvalidParam;
        if (!handleAliveLocked(it->second))
            return ErrorNoDevice;
        if (endpoint != kOutEndpoint)
            return ErrorNotFound;
        // Ids from 1000 up belong to the controller.
        controller = it->second.device >= 1000;
    }
    // The whole write counts as sent before the board sees it; writes to other devices are
    // accepted and discarded.
    if (transferred)
        *transferred = length;
    if (!controller)
        return Success;

    VirtualControllerBoard::Result result;
    {
        // handleFrame runs with only m_boardMutex held.
        std::lock_guard<std::mutex> board(m_boardMutex);
        result = m_board.handleFrame(data, length);
    }
    // The clock is read after the board has handled the frame and is the base for reply delivery
    // times.
    const double now = m_cabinet.clock().nowMsExact();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A result asking for a reconnect drops every frame still queued before the new replies go
        // in.
        if (result.reconnect)
            m_output.clear();
        // All board output here counts as a reply, so reply-delay and reply-missing apply to it.
        const std::vector<bool> replies(result.replies.size(), true);
        queueFramesLocked(std::move(result.replies), replies, now);
    }
    // Picks up cabinet events the command may have caused, then wakes a waiting event loop.
    pollCabinet();
    wakeEvents();
    return Success;
}

void VirtualControllerBackend::queueFramesLocked(std::vector<SimFrame> frames, const std::vector<bool> &isReply,
                                                 double now)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames beyond isReply's size count as events, not replies.
        const bool reply = i < isReply.size() && isReply[i];
        // A positive m_repliesMissing drops that many replies, counting down (2, 1, 0); -1 drops
        // every reply; events are never dropped.
        if (reply && m_repliesMissing != 0) {
            if (m_repliesMissing > 0)
                --m_repliesMissing;
            continue;
        }
        // Replies become due m_replyDelayMs after `now`; events are due at once.
        m_output.push_back(Pending{reply ? now + m_replyDelayMs : now, std::move(frames[i])});
    }
    // Keep delivery in time order (a late reply does not hold back a door event).
    std::stable_sort(m_output.begin(), m_output.end(),
                     [](const Pending &a, const Pending &b) { return a.deliverAt < b.deliverAt; });
    // Beyond kOutputMax the front frames, the earliest due after the sort, are dropped first.
    while (m_output.size() > kOutputMax)
        m_output.pop_front();
}

void VirtualControllerBackend::pollCabinet()
{
    // With no cabinet events there is no board call and no lock.
    const std::vector<CabinetEvent> events = m_cabinet.takeEvents();
    if (events.empty())
        return;
    std::vector<bool> isReply;
    std::vector<SimFrame> frames;
    {
        std::lock_guard<std::mutex> board(m_boardMutex);
        // The board turns events into frames and marks which of them are replies.
        frames = m_board.framesForEvents(events, &isReply);
    }
    const double now = m_cabinet.clock().nowMsExact();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once exit has brought the init count to zero, the frames are discarded.
    if (m_initCount == 0)
        return; // nobody is listening
    queueFramesLocked(std::move(frames), isReply, now);
}

// --- reading: replies and events --------------------------------------------------------------

UsbBackend::TransferId VirtualControllerBackend::allocBulkReadTransfer(Handle handle, uint8_t endpoint, int length,
                                                                      unsigned timeoutMs, TransferCallback callback)
{
    // Non-positive lengths, a missing callback or an OUT endpoint (bit 7 clear) are refused with
    // transfer id 0.
    if (length <= 0 || !callback || !(endpoint & 0x80))
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handles.find(handle) == m_handles.end())
        return 0;
    const TransferId id = m_nextTransfer++;
    TransferEntry t;
    t.handle = handle;
    t.endpoint = endpoint;
    t.length = length;
    t.timeoutMs = timeoutMs;
    t.callback = std::move(callback);
    // The buffer is shared, so a collected Completion keeps it alive for the callback even if
    // freeTransfer runs meanwhile.
    t.buffer = std::make_shared<std::vector<uint8_t>>(length);
    m_transfers.emplace(id, std::move(t));
    return id;
}

int VirtualControllerBackend::submitTransfer(TransferId transfer)
{
    // Read before the lock; it becomes submittedAt, the start of the time-out.
    const double now = m_cabinet.clock().nowMsExact();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_transfers.find(transfer);
        if (it == m_transfers.end())
            return ErrorInvalidParam;
        TransferEntry &t = it->second;
        // A transfer can be in flight only once; it can be submitted again after its completion
        // sets it Idle.
        if (t.state != TransferState::Idle)
            return ErrorBusy;
        auto h = m_handles.find(t.handle);
        if (h == m_handles.end() || !handleAliveLocked(h->second))
            return ErrorNoDevice;
        // Controller reads use only kInEndpoint; other devices accept any IN endpoint.
        if (t.endpoint != kInEndpoint && h->second.device >= 1000)
            return ErrorNotFound;
        t.state = TransferState::Submitted;
        t.submittedAt = now;
        // The order number lets collectLocked complete reads in submission order.
        t.order = m_submitOrder++;
    }
    wakeEvents();
    return Success;
}

int VirtualControllerBackend::cancelTransfer(TransferId transfer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_transfers.find(transfer);
        // Only a submitted transfer can be cancelled; it completes as Cancelled at the next event
        // handling.
        if (it == m_transfers.end() || it->second.state != TransferState::Submitted)
            return ErrorNotFound;
        it->second.state = TransferState::Cancelling;
    }
    wakeEvents();
    return Success;
}

void VirtualControllerBackend::freeTransfer(TransferId transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The entry is dropped at once; a completion already collected still holds its buffer.
    m_transfers.erase(transfer);
}

void VirtualControllerBackend::wakeEvents()
{
    // m_wake ends the wait predicate in handleEventsTimeout, and the clock wake makes that wait
    // check it.
    m_wake = true;
    m_cabinet.clock().wake();
}

std::vector<VirtualControllerBackend::Completion> VirtualControllerBackend::collectLocked(double now)
{
    std::vector<Completion> done;
    // Copies up to t.length bytes; a longer frame fills the buffer and ends with Overflow (80
    // bytes into 64: 64 copied). Setting Idle lets the callback submit the transfer again.
    auto complete = [&](TransferId id, TransferEntry &t, TransferStatus status, const SimFrame *bytes) {
        Completion c;
        c.id = id;
        c.callback = t.callback;
        c.buffer = t.buffer;
        c.result.transfer = id;
        c.result.handle = t.handle;
        c.result.endpoint = t.endpoint;
        c.result.status = status;
        if (bytes) {
            const int n = std::min<int>(t.length, static_cast<int>(bytes->size()));
            std::copy(bytes->begin(), bytes->begin() + n, t.buffer->begin());
            c.result.actualLength = n;
            if (static_cast<int>(bytes->size()) > t.length)
                c.result.status = TransferStatus::Overflow;
        }
        t.state = TransferState::Idle;
        done.push_back(std::move(c));
    };

    // Reads in submission order: cancelled ones, reads of a vanished device, then frames, then time-outs.
    std::vector<std::pair<uint64_t, TransferId>> order;
    for (auto &entry : m_transfers)
        if (entry.second.state != TransferState::Idle)
            order.emplace_back(entry.second.order, entry.first);
    std::sort(order.begin(), order.end());
    for (const auto &o : order) {
        TransferEntry &t = m_transfers[o.second];
        auto h = m_handles.find(t.handle);
        if (t.state == TransferState::Cancelling) {
            complete(o.second, t, TransferStatus::Cancelled, nullptr);
            continue;
        }
        if (h == m_handles.end() || !handleAliveLocked(h->second)) {
            complete(o.second, t, TransferStatus::NoDevice, nullptr);
            continue;
        }
        // A pending stall turns into a lasting halt: this read and every later controller read end
        // with Stall until clearHalt on the IN endpoint.
        if (h->second.device >= 1000 && (m_stallPending || m_halted)) {
            m_stallPending = false;
            m_halted = true;
            complete(o.second, t, TransferStatus::Stall, nullptr);
            continue;
        }
        // Each read takes one due frame, front first; a frame not yet due leaves the read waiting.
        if (h->second.device >= 1000 && !m_output.empty() && m_output.front().deliverAt <= now) {
            const SimFrame bytes = std::move(m_output.front().bytes);
            m_output.pop_front();
            complete(o.second, t, TransferStatus::Completed, &bytes);
            continue;
        }
        // timeoutMs 0 waits forever; otherwise the time-out runs on the cabinet clock from
        // submission.
        if (t.timeoutMs > 0 && now >= t.submittedAt + t.timeoutMs)
            complete(o.second, t, TransferStatus::TimedOut, nullptr);
    }
    return done;
}

double VirtualControllerBackend::nextDueLocked() const
{
    // The earliest frame delivery or read time-out, or kNever when there is neither.
    double next = kNever;
    if (!m_output.empty())
        next = m_output.front().deliverAt;
    for (const auto &entry : m_transfers)
        if (entry.second.state == TransferState::Submitted && entry.second.timeoutMs > 0)
            next = std::min(next, entry.second.submittedAt + entry.second.timeoutMs);
    return next;
}

int VirtualControllerBackend::handleEventsTimeout(int timeoutMs)
{
    const auto started = std::chrono::steady_clock::now();
    VirtualClock &clock = m_cabinet.clock();
    for (;;) {
        // m_wake is cleared and the change count read before the pass, so a wake or change during
        // the pass ends the next wait at once.
        m_wake = false;
        const uint64_t seenChanges = m_cabinet.changeCount();
        // exchange consumes the interrupt, so one interruptEventHandler call ends one wait.
        if (m_interrupt.exchange(false))
            return Success;
        pollCabinet();
        const double now = clock.nowMsExact();
        std::vector<Completion> done;
        double next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            done = collectLocked(now);
            next = nextDueLocked();
        }
        // Callbacks run without m_mutex, so they may submit or free transfers; the call returns
        // after the first batch.
        if (!done.empty()) {
            for (Completion &c : done) {
                c.result.data = c.buffer->data();
                c.callback(c.result);
            }
            return Success;
        }
        // The limit is real time, not cabinet time; zero or negative means one pass and return.
        const double remaining = std::max(0, timeoutMs) - realMsSince(started);
        if (remaining <= 0)
            return Success;
        // The wait also ends at the cabinet's next scheduled event; a negative value means none.
        const double cabinetNext = m_cabinet.nextEventTimeMs();
        if (cabinetNext >= 0)
            next = std::min(next, cabinetNext);
        // Waits until cabinet time `next` or `remaining` real ms, rounded up (2.3 gives 3), ending
        // early on a wake, an interrupt or a cabinet change; then loops.
        clock.waitUntil(next, static_cast<int>(remaining + 0.999), [this, seenChanges] {
            return m_wake.load() || m_interrupt.load() || m_cabinet.changeCount() != seenChanges;
        });
    }
}

int VirtualControllerBackend::clearHalt(Handle handle, uint8_t endpoint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return ErrorInvalidParam;
    if (!handleAliveLocked(it->second))
        return ErrorNoDevice;
    if (endpoint != kInEndpoint && endpoint != kOutEndpoint)
        return ErrorNotFound;
    // Clearing the IN endpoint ends the lasting stall; OUT is accepted but has nothing to clear.
    if (endpoint == kInEndpoint)
        m_halted = false;
    return Success;
}

void VirtualControllerBackend::interruptEventHandler()
{
    m_interrupt = true;
    m_cabinet.clock().wake();
}

// --- failure injection ------------------------------------------------------------------------

void VirtualControllerBackend::stallNextRead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The next controller read completes with Stall and starts the halt.
        m_stallPending = true;
    }
    wakeEvents();
}

void VirtualControllerBackend::setUnplugged(bool unplugged)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (unplugged == m_unplugged)
            return;
        m_unplugged = unplugged;
        if (unplugged) {
            // Every existing controller handle then fails with NoDevice, and the queued frames are
            // dropped; replugging only clears the flag.
            ++m_generation; // handles of the old attachment stay dead
            m_output.clear();
        }
    }
    wakeEvents();
}

bool VirtualControllerBackend::unplugged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unplugged;
}

void VirtualControllerBackend::setReplyDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Negative delays become 0.
    m_replyDelayMs = std::max(0, ms);
}

void VirtualControllerBackend::setRepliesMissing(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Values below -1 become -1, meaning every reply is missing.
    m_repliesMissing = std::max(-1, count);
}

bool VirtualControllerBackend::applyFaultSpec(const QString &spec, QString *error)
{
    bool ok = true;
    // Fault names not handled here are ignored; every fault is applied, but only the first invalid
    // value is described in `error`.
    for (const auto &fault : SimFaults::parse(spec)) {
        bool numberOk = true;
        if (fault.first == "controller-unplugged") {
            setUnplugged(true);
        } else if (fault.first == "reply-delay") {
            const int ms = fault.second.toInt(&numberOk);
            if (numberOk && ms >= 0)
                setReplyDelayMs(ms);
            else
                numberOk = false;
        } else if (fault.first == "reply-missing") {
            // reply-missing without a value means every reply (-1).
            const int count = fault.second.isEmpty() ? -1 : fault.second.toInt(&numberOk);
            if (numberOk && count >= -1)
                setRepliesMissing(count);
            else
                numberOk = false;
        }
        if (!numberOk) {
            if (ok && error)
                *error = QString("fault \"%1\": \"%2\" is not a valid value").arg(fault.first, fault.second);
            ok = false;
        }
    }
    return ok;
}

void VirtualControllerBackend::addOtherDevice(uint16_t vendorId, uint16_t productId, uint8_t bus, uint8_t address,
                                              const std::string &serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DeviceEntry d;
    // Ids run 1, 2, ... in the order devices are added.
    d.id = static_cast<DeviceId>(m_others.size() + 1);
    d.descriptor.vendorId = vendorId;
    d.descriptor.productId = productId;
    // Index 3 names the serial string; without a serial the index is 0, so no string is served.
    d.descriptor.serialNumberIndex = serial.empty() ? 0 : 3;
    d.bus = bus;
    d.address = address;
    d.serial = serial;
    d.controller = false;
    m_others.push_back(d);
}

int VirtualControllerBackend::acceptedFrames() const
{
    // These counters are const methods, so the board mutex is locked through const_cast.
    std::lock_guard<std::mutex> board(const_cast<std::mutex &>(m_boardMutex));
    return m_board.acceptedFrames();
}

int VirtualControllerBackend::rejectedFrames() const
{
    std::lock_guard<std::mutex> board(const_cast<std::mutex &>(m_boardMutex));
    return m_board.rejectedFrames();
}

int VirtualControllerBackend::pendingFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_output.size());
}

int VirtualControllerBackend::openHandles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_handles.size());
}
