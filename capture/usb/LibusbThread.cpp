/*
 * Runs the USB worker thread. Command lines from addCommand and internal requests from the event
 * thread share one queue lock and one condition variable; run() serves internal requests first,
 * dispatches each command to a do* handler and emits the answer through rsp. The first successful
 * "libusb_init" starts the backend and a LibusbHandleEventsThread, and nested inits are counted.
 * Opening a device claims its interface and starts a continuous bulk read whose callback,
 * onReadDone, runs on the event thread: it emits data lines and posts stall, drop or stop requests
 * back to the worker. Closing marks the record, cancels the read and waits for its callback before
 * releasing; a read that will not end parks its record among the zombies until shutDown.
 */
#include "LibusbThread.h"

#include "LibusbHandleEventsThread.h"
#include "WzLogUsb.h"

#include <QJsonArray>
#include <QDebug>

#include <chrono>

using namespace LibusbProtocol;

namespace {
QString errorReply(Command command, int code) { return reply(command, errorBody(code)); }

// Gives a failed read its reported code; Error, the one status not named separately, becomes
// ErrorIo.
int codeOfStatus(UsbBackend::TransferStatus status)
{
    switch (status) {
    case UsbBackend::TransferStatus::NoDevice: return UsbBackend::ErrorNoDevice;
    case UsbBackend::TransferStatus::Stall: return UsbBackend::ErrorPipe;
    case UsbBackend::TransferStatus::Overflow: return UsbBackend::ErrorOverflow;
    case UsbBackend::TransferStatus::TimedOut: return UsbBackend::ErrorTimeout;
    case UsbBackend::TransferStatus::Cancelled: return UsbBackend::ErrorInterrupted;
    case UsbBackend::TransferStatus::Completed: return UsbBackend::Success;
    case UsbBackend::TransferStatus::Error: break;
    }
    return UsbBackend::ErrorIo;
}
} // namespace

LibusbThread::LibusbThread(std::shared_ptr<UsbBackend> backend, QObject *parent)
    : QThread(parent)
    , m_backend(std::move(backend))
{
    setObjectName(QStringLiteral("LibusbThread"));
}

LibusbThread::~LibusbThread()
{
    if (isRunning()) {
        // Ordinary commands are served in order, so this exit comes after any already queued, and
        // the wait lets run() shut the backend down first.
        addCommand(QStringLiteral("exit_thread"));
        wait();
    }
    // Orders everything run() did before this destruction, also when wait() found it ended.
    std::lock_guard<std::mutex> ended(m_endLock);
}

void LibusbThread::markEnded()
{
    std::lock_guard<std::mutex> ended(m_endLock);
    m_ended = true;
}

// Worker or event thread.
void LibusbThread::emitRsp(const QString &line)
{
    emit rsp(line);
}

void LibusbThread::addCommand(const QString &cmd)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_queue.append(cmd);
    m_queueNotEmpty.notify_one();
}

void LibusbThread::postInternal(const InternalRequest &request)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_internal.push_back(request);
    m_queueNotEmpty.notify_one();
}

void LibusbThread::run()
{
    for (;;) {
        QString cmd;
        // Placeholder values; they are overwritten whenever an internal request is taken.
        InternalRequest internal{Internal::ClearStall, 0, 0};
        bool isInternal = false;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queueNotEmpty.wait(lock, [this] { return !m_queue.isEmpty() || !m_internal.empty(); });
            // Internal requests go before queued commands, so a drop or stall posted by the event
            // thread is handled before the next client command can use that device.
            if (!m_internal.empty()) {
                internal = m_internal.front();
                m_internal.pop_front();
                isInternal = true;
            } else {
                cmd = m_queue.takeFirst();
            }
        }
        if (isInternal) {
            handleInternal(internal);
            continue;
        }

        // Sent for every line, including ones that turn out to be Unknown and get no reply.
        emit execBefore(cmd);
        QString answer;
        switch (commandOf(cmd)) {
        case Command::Init: answer = doInit(); break;
        case Command::Uninit: answer = doUninit(); break;
        case Command::EnumDevices: answer = doEnumDevices(cmd); break;
        case Command::OpenDevice: answer = doOpenDevice(cmd); break;
        case Command::SendData: answer = doSendData(cmd); break;
        case Command::CloseDevice: answer = doCloseDevice(cmd); break;
        case Command::ExitThread:
            // Exit shuts down whatever the nested init count, and it emits no reply.
            if (m_initCount > 0)
                shutDown();
            // Deferred deletion once the thread is done: the destructor waits for its end.
            deleteLater();
            // Set last, under m_endLock, which the destructor also takes.
            markEnded();
            return;
        case Command::Unknown: continue;
        }
        // A null answer means the handler has already emitted its lines itself (a send that found
        // the device gone).
        if (!answer.isNull())
            emitRsp(answer);
    }
}

QString LibusbThread::doInit()
{
    // Only the first init reaches the backend; two inits therefore need two uninits before
    // shutDown runs.
    if (m_initCount > 0) {
        ++m_initCount;
        return QStringLiteral("libusb_init");
    }
    const int r = m_backend->init();
    // Nothing is started and the count stays 0 when the backend fails.
    if (r < 0) // stays uninitialised; a later "libusb_init" tries again
        return errorReply(Command::Init, r);
    m_initCount = 1;
    // Created without a parent; stopEvents deletes it.
    m_events = new LibusbHandleEventsThread(m_backend.get());
    m_events->start(QThread::InheritPriority);
    m_events->setEventsEnabled(true);
    return QStringLiteral("libusb_init");
}

QString LibusbThread::doUninit()
{
    // An uninit with the count already at 0 is still answered as a success.
    if (m_initCount > 0 && --m_initCount == 0)
        shutDown();
    return QStringLiteral("libusb_uninit");
}

void LibusbThread::shutDown()
{
    // Devices go first, while events still run, so their reads end and a later init can claim
    // them again.
    closeAllDevices();
    // Parked reads are cancelled while the pump still runs, because their callbacks can only
    // arrive through it.
    settleZombies();
    stopEvents();
    // A record whose read never ended is the user data of a transfer the USB library still
    // holds; it is never freed (a later event pump could still call back into it).
    for (std::unique_ptr<OpenDevice> &dev : m_zombies)
        if (!dev->released)
            (void)dev.release();
    m_zombies.clear();
    // The backend exits only after the event thread is deleted, since that thread used it.
    m_backend->exit();
    m_initCount = 0;
}

void LibusbThread::stopEvents()
{
    if (!m_events)
        return;
    // Disabling interrupts a running event wait; requestStop then ends the loop so the wait
    // returns promptly.
    m_events->setEventsEnabled(false);
    m_events->requestStop();
    m_events->wait();
    delete m_events;
    m_events = nullptr;
}

QString LibusbThread::doEnumDevices(const QString &cmd)
{
    // Failures in the early checks answer with "count" 0 next to the error.
    const auto failed = [](int code) {
        QJsonObject body = errorBody(code);
        body.insert(QStringLiteral("count"), 0);
        return reply(Command::EnumDevices, body);
    };
    // Init is checked before the filter, so a bad filter on an uninitialised worker reports not
    // initialised.
    if (m_initCount == 0)
        return failed(kErrNotInitialized);
    QVector<VidPid> filter;
    if (!parseFilter(cmd.split(QLatin1Char(',')), &filter))
        return failed(kErrInvalidData);

    std::vector<UsbBackend::Device> list;
    const int r = m_backend->getDeviceList(&list);
    if (r < 0)
        return failed(r);

    QJsonArray devices;
    for (const UsbBackend::Device &device : list) {
        UsbBackend::DeviceDescriptor desc;
        const int d = m_backend->getDeviceDescriptor(device.id, &desc);
        if (d < 0)
            return errorReply(Command::EnumDevices, d);
        // An empty filter keeps every device; "enum_devices,1,2" keeps only devices whose vid is 1
        // and pid is 2.
        if (!filter.isEmpty()) {
            bool wanted = false;
            for (const VidPid &pair : filter)
                wanted = wanted || (pair.vid == desc.vendorId && pair.pid == desc.productId);
            if (!wanted)
                continue;
        }
        QJsonObject obj;
        obj.insert(QStringLiteral("vid"), desc.vendorId);
        obj.insert(QStringLiteral("pid"), desc.productId);
        // Reading the serial needs a briefly opened handle; if the open or read fails, the entry
        // is listed without "sn".
        if (desc.serialNumberIndex != 0) {
            UsbBackend::Handle handle = 0;
            if (m_backend->open(device.id, &handle) == 0) {
                std::string text;
                if (m_backend->getStringDescriptorAscii(handle, desc.serialNumberIndex, &text, 256) > 0)
                    obj.insert(QStringLiteral("sn"), QString::fromLatin1(text.c_str()));
                m_backend->close(handle);
            }
        }
        // Bus and address are the two fields "open_device" takes to find this device again.
        obj.insert(QStringLiteral("bus"), device.busNumber);
        obj.insert(QStringLiteral("address"), device.address);
        devices.append(obj);
    }
    QJsonObject body;
    body.insert(QStringLiteral("count"), devices.size());
    body.insert(QStringLiteral("devices"), devices);
    return reply(Command::EnumDevices, body);
}

QString LibusbThread::doOpenDevice(const QString &cmd)
{
    const QStringList fields = cmd.split(QLatin1Char(','));
    // Field count comes before the init check, so "open_device" alone reports not enough parameter
    // even when uninitialised.
    if (fields.size() < 3)
        return errorReply(Command::OpenDevice, kErrNotEnoughParameter);
    if (m_initCount == 0)
        return errorReply(Command::OpenDevice, kErrNotInitialized);
    uint32_t bus = 0, address = 0;
    // Bus and address must each be decimal 0..255.
    if (!parseBounded(fields.at(1), 255, &bus) || !parseBounded(fields.at(2), 255, &address))
        return errorReply(Command::OpenDevice, kErrInvalidData);

    std::vector<UsbBackend::Device> list;
    const int r = m_backend->getDeviceList(&list);
    if (r < 0)
        return errorReply(Command::OpenDevice, r);

    for (const UsbBackend::Device &device : list) {
        UsbBackend::DeviceDescriptor desc;
        // Every device's descriptor is read before its bus and address are compared, so a
        // descriptor failure on an earlier device ends the command.
        const int d = m_backend->getDeviceDescriptor(device.id, &desc);
        if (d < 0)
            return errorReply(Command::OpenDevice, d);
        if (device.busNumber != bus || device.address != address)
            continue;

        UsbBackend::Handle handle = 0;
        const int o = m_backend->open(device.id, &handle);
        if (o < 0)
            return errorReply(Command::OpenDevice, o);
        QJsonObject body;
        if (desc.serialNumberIndex != 0) {
            std::string text;
            if (m_backend->getStringDescriptorAscii(handle, desc.serialNumberIndex, &text, 255) > 0)
                body.insert(QStringLiteral("sn"), QString::fromLocal8Bit(text.c_str()));
        }
        // On a failed claim the handle is closed, so no device is left open.
        const int c = m_backend->claimInterface(handle, kInterface);
        if (c < 0) {
            m_backend->close(handle);
            return errorReply(Command::OpenDevice, c);
        }

        auto record = std::make_unique<OpenDevice>();
        OpenDevice *dev = record.get();
        // Each open takes the next id, so ids are not handed out twice while the counter runs.
        dev->id = m_nextOpenId++;
        dev->handle = handle;
        m_openDevices.emplace(dev->id, std::move(record));
        body.insert(QStringLiteral("open_id"), double(dev->id));
        // The answer is built before the read starts; failures that startRead posts are handled as
        // internal requests and so reach the client after this reply.
        const QString answer = reply(Command::OpenDevice, body);

        startRead(dev);
        return answer;
    }
    return errorReply(Command::OpenDevice, UsbBackend::ErrorNoDevice);
}

void LibusbThread::startRead(OpenDevice *dev)
{
    // The callback keeps a raw pointer to the record; closeDevice keeps the record alive until the
    // callback is idle, or parks it among the zombies.
    dev->readTransfer = m_backend->allocBulkReadTransfer(
        dev->handle, dev->readEndpoint, dev->readLength, dev->readTimeoutMs,
        [this, dev](const UsbBackend::TransferResult &result) { onReadDone(dev, result); });
    // Id 0 means no transfer could be allocated.
    if (dev->readTransfer == 0) {
        postInternal({Internal::ReadStopped, dev->id, UsbBackend::ErrorNoMem});
        return;
    }
    {
        // Marked in flight before submitting, because a completion arriving at once clears the
        // flag; set afterwards, it could stay true with no read running.
        std::lock_guard<std::mutex> lock(dev->readMutex);
        dev->readInFlight = true;
    }
    const int s = m_backend->submitTransfer(dev->readTransfer);
    if (s < 0) {
        {
            std::lock_guard<std::mutex> lock(dev->readMutex);
            dev->readInFlight = false;
        }
        m_backend->freeTransfer(dev->readTransfer);
        dev->readTransfer = 0;
        // Reported after the open reply: the device is open but nothing will be heard from it.
        postInternal({s == UsbBackend::ErrorNoDevice ? Internal::DropDevice : Internal::ReadStopped, dev->id, s});
    }
}

// Event thread. Completion and time-out continue the read; everything else ends it, and the
// worker is told (a closing worker through readIdle, otherwise by an internal request).
void LibusbThread::onReadDone(OpenDevice *dev, const UsbBackend::TransferResult &result)
{
    QString line;
    bool ended = true;
    // By default an ended read is reported as stopped, with the status mapped to an error code.
    InternalRequest follow{Internal::ReadStopped, dev->id, codeOfStatus(result.status)};
    bool tellWorker = false;
    {
        std::lock_guard<std::mutex> lock(dev->readMutex);
        // inCallback keeps a closing worker waiting until the final unlock below, even after
        // readInFlight clears.
        dev->inCallback = true;
        switch (result.status) {
        case UsbBackend::TransferStatus::Completed:
        case UsbBackend::TransferStatus::TimedOut:
            // A time-out only resubmits; data is dropped once the device is closing.
            if (result.status == UsbBackend::TransferStatus::Completed && result.actualLength > 0 && !dev->closing)
                line = dataReceivedLine(result.data, result.actualLength);
            if (!dev->closing) {
                // Resubmitted under readMutex, so closeDevice sees either a read in flight, which
                // it cancels, or one that has ended.
                const int s = m_backend->submitTransfer(dev->readTransfer);
                ended = s < 0;
                if (ended) {
                    follow.code = s;
                    follow.kind = s == UsbBackend::ErrorNoDevice ? Internal::DropDevice : Internal::ReadStopped;
                    tellWorker = true;
                }
            }
            break;
        // Cancelling is how closeDevice stops the read, so it is not reported.
        case UsbBackend::TransferStatus::Cancelled:
            break;
        case UsbBackend::TransferStatus::Stall:
            // The worker clears the halt and resubmits the same transfer in handleInternal.
            follow.kind = Internal::ClearStall;
            tellWorker = !dev->closing;
            break;
        case UsbBackend::TransferStatus::NoDevice:
            follow.kind = Internal::DropDevice;
            tellWorker = !dev->closing;
            break;
        case UsbBackend::TransferStatus::Error:
        case UsbBackend::TransferStatus::Overflow:
            tellWorker = !dev->closing;
            break;
        }
        // ended stays true for every outcome except a successful resubmit; a completion while
        // closing therefore clears readInFlight and lets the closing worker go on.
        if (ended) {
            dev->readInFlight = false;
            dev->readIdle.notify_all();
        }
    }
    // Emitting and posting happen outside the lock, so slots and the queue lock never run under
    // readMutex.
    if (!line.isEmpty())
        emitRsp(line);
    if (tellWorker)
        postInternal(follow);
    // Last touch of the record: a closing worker frees it (and the transfer whose callback this
    // is) once this lock is released.
    std::lock_guard<std::mutex> lock(dev->readMutex);
    dev->inCallback = false;
    dev->readIdle.notify_all();
}

void LibusbThread::handleInternal(const InternalRequest &request)
{
    const auto it = m_openDevices.find(request.id);
    if (it == m_openDevices.end())
        return; // closed in the meantime
    OpenDevice *dev = it->second.get();
    switch (request.kind) {
    case Internal::ClearStall: {
        {
            std::lock_guard<std::mutex> lock(dev->readMutex);
            // A closing device or a read already running needs no clearing.
            if (dev->closing || dev->readInFlight)
                return;
        }
        // Once the halt is cleared, the same transfer is resubmitted, marked in flight first for
        // the same reason as in startRead.
        const int h = m_backend->clearHalt(dev->handle, dev->readEndpoint);
        if (h == UsbBackend::ErrorNoDevice) {
            dropDevice(dev->id, h);
            return;
        }
        if (h < 0) {
            emitRsp(readStoppedLine(dev->id, h));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(dev->readMutex);
            dev->readInFlight = true;
        }
        const int s = m_backend->submitTransfer(dev->readTransfer);
        if (s < 0) {
            {
                std::lock_guard<std::mutex> lock(dev->readMutex);
                dev->readInFlight = false;
            }
            if (s == UsbBackend::ErrorNoDevice)
                dropDevice(dev->id, s);
            else
                emitRsp(readStoppedLine(dev->id, s));
        }
        return;
    }
    case Internal::DropDevice:
        dropDevice(dev->id, request.code);
        return;
    case Internal::ReadStopped:
        emitRsp(readStoppedLine(dev->id, request.code));
        return;
    }
}

// Line form "send_data,<open id>,<hex bytes>": "send_data,1,a,ff" writes 0x0A and 0xFF to the
// write endpoint of device 1.
QString LibusbThread::doSendData(const QString &cmd)
{
    const QStringList fields = cmd.split(QLatin1Char(','));
    if (fields.size() < 3)
        return errorReply(Command::SendData, kErrNotEnoughParameter);
    if (m_initCount == 0)
        return errorReply(Command::SendData, kErrNotInitialized);
    uint32_t id = 0;
    if (!parseUInt(fields.at(1), &id))
        return errorReply(Command::SendData, kErrInvalidData);
    const auto it = m_openDevices.find(id);
    if (it == m_openDevices.end())
        return errorReply(Command::SendData, kErrDeviceNotOpen);
    QByteArray bytes;
    if (!parseHexBytes(fields, 2, &bytes))
        return errorReply(Command::SendData, kErrInvalidData);

    int transferred = 0;
    int r = m_backend->bulkWrite(it->second->handle, kWriteEndpoint, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                 bytes.size(), &transferred, kWriteTimeoutMs);
    // A write that reports success but moved fewer bytes is answered as ErrorIo.
    if (r == 0 && transferred != bytes.size())
        r = UsbBackend::ErrorIo; // part of a frame is no frame
    if (r == 0)
        return sendDataOk();
    const QString answer = errorReply(Command::SendData, r);
    if (r == UsbBackend::ErrorNoDevice) {
        // Answer first, then say the device is gone (and no longer open).
        emitRsp(answer);
        dropDevice(id, r);
        return QString();
    }
    return answer;
}

QString LibusbThread::doCloseDevice(const QString &cmd)
{
    const QStringList fields = cmd.split(QLatin1Char(','));
    // Closing does not need init; an id that is not open still answers success, but with no
    // "close_id".
    if (fields.size() < 2)
        return errorReply(Command::CloseDevice, kErrNotEnoughParameter);
    uint32_t id = 0;
    if (!parseUInt(fields.at(1), &id))
        return errorReply(Command::CloseDevice, kErrInvalidData);
    QJsonObject body;
    if (m_openDevices.count(id)) {
        closeDevice(id);
        body.insert(QStringLiteral("close_id"), double(id));
    }
    return reply(Command::CloseDevice, body);
}

// Stops the read (waiting for its callback while events still run), then releases, closes and
// frees. Worker thread only.
void LibusbThread::closeDevice(uint32_t id)
{
    const auto it = m_openDevices.find(id);
    if (it == m_openDevices.end())
        return;
    OpenDevice *dev = it->second.get();
    bool inFlight;
    {
        std::lock_guard<std::mutex> lock(dev->readMutex);
        // closing is set under the lock, so a callback from here on neither resubmits nor emits
        // data.
        dev->closing = true;
        inFlight = dev->readInFlight;
    }
    // A read not in flight needs no cancel; the wait below then only waits for a callback that is
    // still running.
    if (inFlight)
        m_backend->cancelTransfer(dev->readTransfer);
    // Waits at most m_cancelWaitMs.
    if (waitReadIdle(dev)) {
        release(dev);
    } else {
        // The callback may still come, and the transfer is still the USB library's: keep the
        // record (its user data), the handle and the transfer until teardown.
        qCWarning(wzLogUsb).noquote() << "LibusbThread: the read of device" << id << "did not end within" << m_cancelWaitMs
                             << "ms of cancelling; the device stays open until teardown";
        m_zombies.push_back(std::move(it->second));
    }
    // The map entry goes in both cases; a parked record lives on only in m_zombies.
    m_openDevices.erase(it);
}

bool LibusbThread::waitReadIdle(OpenDevice *dev)
{
    std::unique_lock<std::mutex> lock(dev->readMutex);
    // True once no read is in flight and no callback is running; false when the wait times out.
    return dev->readIdle.wait_for(lock, std::chrono::milliseconds(m_cancelWaitMs),
                                  [dev] { return !dev->readInFlight && !dev->inCallback; });
}

void LibusbThread::release(OpenDevice *dev)
{
    // released makes this run once, so shutDown and settleZombies can skip records that are
    // already done.
    if (dev->released)
        return;
    dev->released = true;
    m_backend->releaseInterface(dev->handle, kInterface);
    m_backend->close(dev->handle);
    if (dev->readTransfer != 0)
        m_backend->freeTransfer(dev->readTransfer);
    dev->readTransfer = 0;
}

void LibusbThread::settleZombies()
{
    for (const std::unique_ptr<OpenDevice> &dev : m_zombies) {
        if (dev->released)
            continue;
        // A parked read gets a second cancel and another bounded wait.
        m_backend->cancelTransfer(dev->readTransfer);
        if (waitReadIdle(dev.get()))
            release(dev.get());
        else
            qCWarning(wzLogUsb).noquote() << "LibusbThread: the read of device" << dev->id
                                 << "never ended; its handle is left open rather than closed under a transfer";
    }
}

void LibusbThread::closeAllDevices()
{
    // closeDevice erases each entry, so taking the first one again always ends the loop.
    while (!m_openDevices.empty())
        closeDevice(m_openDevices.begin()->first);
}

void LibusbThread::dropDevice(uint32_t id, int code)
{
    // Only the first of several drop requests for one device closes it and reports it.
    if (!m_openDevices.count(id))
        return;
    closeDevice(id);
    // Sent after the close, so the id is no longer open when the client reads this line.
    emitRsp(deviceRemovedLine(id, code));
}
