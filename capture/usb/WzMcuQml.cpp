/*
 * Drives the cabinet's controller board through a USB worker thread. init() builds the backend and
 * worker and posts libusb_init; each worker reply comes back queued into rsp(), which dispatches
 * on its prefix to enumeration, opening, send replies and board frames. Every send_data is first
 * recorded in m_pendingSends so that replies, which arrive in send order, can be paired with what
 * they carried. Light switches are also queued in m_awaitedLightAnswers and matched against board
 * answers, while a confirmed state is kept to fall back on when a switch fails or times out. The
 * required order is init, then the libusb_init reply triggers enum_devices, then openDevice, whose
 * reply sets the open id that every other operation needs.
 */
#include "WzMcuQml.h"

#include "LibusbProtocol.h"
#include "LibusbThread.h"
#include "UsbBackend.h"
#include "WzLogUsb.h"
#include "WzMcuFrames.h"
#include "WzUsbBackendChoice.h"

#include "WzDatabaseService.h"
#include "WzIniSetting.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// Parses the text after a fixed-length prefix as JSON; for "open_device,{...}" a prefixLength of
// 12 drops "open_device," (11 letters plus the comma). ok is false on a parse error or a
// non-object document, and the object is then empty, so callers reading keys get defaults.
QJsonObject bodyOf(const QString &rsp, int prefixLength, bool *ok)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(rsp.mid(prefixLength).toUtf8(), &parseError);
    *ok = parseError.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

// A frame override from the ini file is outside input: it must read as hex bytes.
QString checkedFrame(const QString &frame, const QString &fallback, const char *key)
{
    QByteArray bytes;
    // The text is split at commas and checked from index 0; only success matters, since the parsed
    // bytes are discarded and the text is returned exactly as read.
    if (LibusbProtocol::parseHexBytes(frame.split(QLatin1Char(',')), 0, &bytes))
        return frame;
    qCWarning(wzLogUsb).noquote() << QStringLiteral("Mcu, ini Cmd/%1 is not a frame of hex bytes: \"%2\", using %3")
                                .arg(QLatin1String(key), frame, fallback);
    return fallback;
}
} // namespace

// m_lastCmdTime starts at construction, so the first automatic filter resend waits at least
// kFilterRepeatGapMs from here.
WzMcuQml::WzMcuQml(QObject *parent)
    : QObject(parent)
    , m_lastCmdTime(QDateTime::currentDateTime())
    , m_uvReflex1Cmd(WzMcuFrames::defaultUvReflex1Frame())
    , m_uvReflex2Cmd(WzMcuFrames::defaultUvReflex2Frame())
{
    m_focusStopTimer.setInterval(kFocusStopIntervalMs);
    connect(&m_focusStopTimer, &QTimer::timeout, this, &WzMcuQml::focusStopTimerTimeout);
    m_virtualCmdReplyTimer.setInterval(kVirtualReplyMs);
    // Single-shot: a virtual reply fires once, kVirtualReplyMs after the switch-on that started
    // it.
    m_virtualCmdReplyTimer.setSingleShot(true);
    connect(&m_virtualCmdReplyTimer, &QTimer::timeout, this, &WzMcuQml::virtualCmdReplyTimerTimeout);
    m_lightReplyTimer.setInterval(kLightReplyTimeoutMs);
    // Single-shot and restarted by each awaited switch, so the timeout always counts from the
    // latest one.
    m_lightReplyTimer.setSingleShot(true);
    connect(&m_lightReplyTimer, &QTimer::timeout, this, &WzMcuQml::lightReplyTimeout);
    m_setFilterTimer.setInterval(kSetFilterIntervalMs);
    connect(&m_setFilterTimer, &QTimer::timeout, this, &WzMcuQml::setFilterTimerTimeout);
    // Runs for the object's whole life every kSetFilterIntervalMs; setFilterTimerTimeout decides
    // on each tick whether anything is sent.
    m_setFilterTimer.start();

    WzIniSetting ini;
    // With CachedIniCmd true (the default) the UV frames are read once here; when false,
    // switchLight rereads the ini on every switch-on. A rejected override falls back to the
    // built-in frame, not to the value already held.
    m_cachedIniCmd = ini.readBool(QStringLiteral("Cmd"), QStringLiteral("CachedIniCmd"), true);
    if (m_cachedIniCmd) {
        m_uvReflex1Cmd = checkedFrame(ini.readStr(QStringLiteral("Cmd"), QStringLiteral("UvReflex1"), m_uvReflex1Cmd),
                                      WzMcuFrames::defaultUvReflex1Frame(), "UvReflex1");
        m_uvReflex2Cmd = checkedFrame(ini.readStr(QStringLiteral("Cmd"), QStringLiteral("UvReflex2"), m_uvReflex2Cmd),
                                      WzMcuFrames::defaultUvReflex2Frame(), "UvReflex2");
    }
}

// Can block for up to m_uninitWaitMs while the worker ends.
WzMcuQml::~WzMcuQml() { uninit(); }

void WzMcuQml::setBackendForTest(std::shared_ptr<UsbBackend> backend) { m_testBackend = std::move(backend); }

void WzMcuQml::setClockForTest(std::function<QDateTime()> now) { m_clock = std::move(now); }

void WzMcuQml::setCommandObserverForTest(std::function<void(const QString &)> observer)
{
    m_observer = std::move(observer);
}

// Every command to the worker passes here, so the test observer sees them all in sending order,
// including libusb_uninit and exit_thread.
void WzMcuQml::post(LibusbThread *worker, const QString &cmd)
{
    if (m_observer)
        m_observer(cmd);
    worker->addCommand(cmd);
}

// The injected clock drives the filter repetition gate and the focus stop end time.
QDateTime WzMcuQml::now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

// Prefers the live backend, then the test backend, then the configured choice, so it answers
// before init() as well.
QString WzMcuQml::backendName() const
{
    if (m_backend)
        return QString::fromLatin1(m_backend->name());
    if (m_testBackend)
        return QString::fromLatin1(m_testBackend->name());
    return WzUsbBackendChoice::name(WzUsbBackendChoice::configured());
}

// ---- properties

void WzMcuQml::setRepeatSetFilter(bool on)
{
    // Emits only on a real change, as do the setters below except setLatestLightOpened.
    if (m_repeatSetFilter == on)
        return;
    m_repeatSetFilter = on;
    emit repeatSetFilterChanged();
}

void WzMcuQml::setAvailableCount(int count)
{
    if (m_availableCount == count)
        return;
    m_availableCount = count;
    emit availableCountChanged();
}

void WzMcuQml::setDevices(const QJsonArray &devices)
{
    if (m_devices == devices)
        return;
    m_devices = devices;
    emit devicesChanged();
}

void WzMcuQml::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit connectedChanged();
}

// Emits even when the value is unchanged; restoreConfirmedLight compares before calling it.
void WzMcuQml::setLatestLightOpened(bool opened)
{
    m_latestLightOpened = opened;
    emit latestLightOpenedChanged();
}

// ---- worker

void WzMcuQml::init()
{
    // m_worker is a guarded pointer, so a worker that deleted itself reads as null here and a new
    // one is built; with a live worker only libusb_init is posted again.
    if (!m_worker) {
        // A test backend, when set, always wins over the configured one.
        m_backend = m_testBackend ? m_testBackend : WzUsbBackendChoice::create(WzUsbBackendChoice::configured());
        qCInfo(wzLogUsb).noquote() << "Mcu, USB backend:" << m_backend->name();
        m_worker = new LibusbThread(m_backend);
        connectWorker();
        m_worker->start();
        // Sends of a worker that ended on its own are never answered. A worker that lives on
        // still answers its earlier sends, in order, so their entries stay to be matched.
        m_pendingSends.clear();
    }
    // Posted on every call; its reply "libusb_init" makes rsp queue enum_devices.
    post(m_worker, QStringLiteral("libusb_init"));
}

// The lambda keeps the generation current at connection time; since uninit and every later
// connectWorker advance m_generation, a reply queued before either compares unequal and is logged
// and dropped.
void WzMcuQml::connectWorker()
{
    LibusbThread *worker = m_worker.data();
    const quint64 generation = ++m_generation;
    // Queued: the reply is taken on this thread, where the generation is compared.
    connect(worker, &LibusbThread::rsp, this, [this, generation](const QString &line) {
        if (generation != m_generation) {
            qCInfo(wzLogUsb).noquote() << "Mcu, reply of a stopped USB session dropped:" << line.left(40);
            return;
        }
        rsp(line);
    }, Qt::QueuedConnection);
}

// Timers and awaited answers are cleared first so no timeout fires against a session that is
// ending.
void WzMcuQml::uninit()
{
    m_focusStopTimer.stop();
    m_virtualCmdReplyTimer.stop();
    m_lightReplyTimer.stop();
    m_awaitedLightAnswers.clear();
    m_pendingSends.clear();
    // Replies already queued to this object belong to the session that ends here.
    ++m_generation;
    if (m_worker) {
        LibusbThread *worker = m_worker.data();
        post(worker, QStringLiteral("libusb_uninit"));
        // Disconnecting after libusb_uninit is posted means that reply never reaches rsp.
        disconnect(worker, nullptr, this, nullptr);
        post(worker, QStringLiteral("exit_thread"));
        // A negative wait is clamped to 0, e.g. setUninitWaitForTest(-5) waits 0 ms.
        if (worker->wait(unsigned(std::max(0, m_uninitWaitMs)))) {
            // Its thread has ended; deleting it now also drops its pending deferred deletion.
            delete worker;
        } else {
            // It ends with a deferred deletion of its own once its USB call returns.
            qCWarning(wzLogUsb).noquote() << "Mcu, the USB worker did not stop within" << m_uninitWaitMs
                                 << "ms; it is left to end on its own";
            emit error(QStringLiteral("the USB worker did not stop"));
        }
    }
    // Reset whether or not the worker stopped in time; setConnected(false) emits only if it was
    // connected.
    m_worker = nullptr;
    m_backend.reset();
    m_openId = -1;
    setConnected(false);
}

// Without a worker the command is logged and dropped, not buffered for a later init.
void WzMcuQml::queue(const QString &cmd)
{
    if (!m_worker) {
        qCInfo(wzLogUsb).noquote() << "Mcu, no USB worker, command not sent:" << cmd;
        return;
    }
    post(m_worker, cmd);
}

// The default PendingSend has lightSwitch 0, so its reply is tied to no light switch.
void WzMcuQml::sendFrame(const QString &frame) { sendFrame(frame, PendingSend()); }

// Silent when no device is open or no worker exists, and then nothing is recorded. Otherwise the
// entry is pushed before queueing so the in-order reply pops it; with open id 3 the command reads
// "send_data,3," followed by the frame.
void WzMcuQml::sendFrame(const QString &frame, const PendingSend &what)
{
    if (m_openId == -1 || !m_worker)
        return;
    PendingSend pending = what;
    pending.openId = m_openId;
    m_pendingSends.push_back(pending);
    queue(QStringLiteral("send_data,%1,%2").arg(m_openId).arg(frame));
}

void WzMcuQml::exec(const QString &cmd)
{
    // exit_thread is routed through uninit so timers, pending entries and the generation are reset
    // together.
    if (cmd == QLatin1String("exit_thread")) {
        // Ending the worker behind this object's back would leave it talking to nobody.
        qCInfo(wzLogUsb) << "Mcu, exec exit_thread: shutting the USB worker down";
        uninit();
        return;
    }
    if (!m_worker) {
        queue(cmd);
        return;
    }
    // A raw send_data gets a default entry (openId -2, no light) so the pending queue stays
    // aligned with replies; since -2 never equals an open id, a "device not open" reply to it
    // never calls lose.
    if (LibusbProtocol::commandOf(cmd) == LibusbProtocol::Command::SendData)
        m_pendingSends.push_back(PendingSend());
    queue(cmd);
}

// Not gated on the open id; the reply is handled by onOpenReply.
void WzMcuQml::openDevice(int bus, int address) { queue(QStringLiteral("open_device,%1,%2").arg(bus).arg(address)); }

QString WzMcuQml::readVidPid()
{
    WzDatabaseService db;
    const QString option = db.readStrOption(QStringLiteral("vid_pid"), WzMcuFrames::defaultVidPid());
    QString list;
    // On rejection only a warning is logged here; list is returned as vidPidFilter left it.
    if (!WzMcuFrames::vidPidFilter(option, &list))
        qCWarning(wzLogUsb).noquote() << QStringLiteral("McuQml::getVidPid, option vid_pid \"%1\" is not a list of hex "
                                               "vendor/product id pairs, using %2")
                                    .arg(option, WzMcuFrames::defaultVidPid());
    qCInfo(wzLogUsb).noquote() << "McuQml::getVidPid" << list;
    return list;
}

// ---- replies

void WzMcuQml::rsp(const QString &rsp)
{
    // Every reply is emitted first, including ones ignored below.
    emit response(rsp);
    // The exact text means success; the same word followed by a comma and JSON means failure, so
    // this equality test must come before the prefix test.
    if (rsp == QLatin1String("libusb_init")) {
        queue(QStringLiteral("enum_devices,") + readVidPid());
    } else if (rsp.startsWith(QLatin1String("libusb_init,"))) {
        bool ok = false;
        // 12 is the length of "libusb_init,"; if parsing fails the message is empty.
        const QJsonObject body = bodyOf(rsp, 12, &ok);
        const QString msg = body.value(QStringLiteral("error_msg")).toString();
        qCWarning(wzLogUsb).noquote() << "Mcu, libusb_init failed:" << msg;
        emit error(msg);
    } else if (rsp.startsWith(QLatin1String("enum_devices"))) {
        onEnumReply(rsp);
    } else if (rsp.startsWith(QLatin1String("open_device"))) {
        onOpenReply(rsp);
    } else if (rsp.startsWith(QLatin1String("send_data"))) {
        onSendReply(rsp);
    } else if (rsp.startsWith(QLatin1String("data_received"))) {
        onReceived(rsp);
    } else if (rsp.startsWith(QLatin1String("device_removed,")) || rsp.startsWith(QLatin1String("read_stopped,"))) {
        const bool removed = rsp.startsWith(QLatin1String("device_removed,"));
        bool ok = false;
        // 15 is the length of "device_removed,", 13 that of "read_stopped,".
        const QJsonObject body = bodyOf(rsp, removed ? 15 : 13, &ok);
        // Only an event naming the currently open device counts; only device_removed calls lose,
        // while read_stopped is reported and the device stays open.
        if (!ok || body.value(QStringLiteral("open_id")).toInt(-1) != m_openId || m_openId == -1)
            return;
        const QString msg = body.value(QStringLiteral("error_msg")).toString();
        if (removed) {
            qCWarning(wzLogUsb).noquote() << "Mcu, the controller is gone, open_id:" << m_openId << msg;
            lose();
        } else {
            qCWarning(wzLogUsb).noquote() << "Mcu, reading from the controller stopped, open_id:" << m_openId << msg;
        }
        emit error(msg);
    }
}

// 13 is the length of "enum_devices,". After a failure it still goes on: devices is then empty, so
// availableCount becomes 0 and the list is cleared.
void WzMcuQml::onEnumReply(const QString &rsp)
{
    bool ok = false;
    const QJsonObject body = bodyOf(rsp, 13, &ok);
    if (!ok || body.contains(QStringLiteral("error_number"))) {
        const QString msg = ok ? body.value(QStringLiteral("error_msg")).toString() : QStringLiteral("invalid reply");
        qCWarning(wzLogUsb).noquote() << "Mcu, enum_devices failed:" << msg;
        emit error(msg);
    }
    const QJsonArray devices = body.value(QStringLiteral("devices")).toArray();
    // Counts only entries with a non-empty "sn" among the first min(count, size); e.g. count 3
    // with 2 entries, one of them with a serial, gives 1.
    const int count = std::min(body.value(QStringLiteral("count")).toInt(), int(devices.size()));
    int withSerial = 0;
    for (int i = 0; i < count; ++i)
        if (!devices.at(i).toObject().value(QStringLiteral("sn")).toString().isEmpty())
            ++withSerial;
    setAvailableCount(withSerial);
    // Set directly and announced unconditionally, unlike setDevices.
    m_devices = devices;
    emit devicesChanged();
}

void WzMcuQml::onOpenReply(const QString &rsp)
{
    bool ok = false;
    const QJsonObject body = bodyOf(rsp, 12, &ok);
    // 12 is the length of "open_device,"; a reply without open_id counts as failed and leaves the
    // old open id unchanged.
    if (!ok || body.contains(QStringLiteral("error_number")) || !body.contains(QStringLiteral("open_id"))) {
        const QString msg = ok ? body.value(QStringLiteral("error_msg")).toString() : QStringLiteral("invalid reply");
        qCWarning(wzLogUsb).noquote() << "Mcu, open_device failed:" << msg;
        emit error(msg);
        return;
    }
    m_openId = body.value(QStringLiteral("open_id")).toInt();
    const QString sn = body.value(QStringLiteral("sn")).toString();
    // A remembered filter move belongs to the device it was sent to.
    if (!m_lastFilterCmd.isEmpty())
        m_lastFilterCmd = QStringLiteral("send_data,%1,%2").arg(m_openId).arg(WzMcuFrames::filterFrame(m_filter));
    emit opened(sn);
    // Set directly and announced even if it was already connected.
    m_connected = true;
    emit connectedChanged();
    qCInfo(wzLogUsb).noquote() << QStringLiteral("USB设备已打开, open_id:%1, sn:%2").arg(m_openId).arg(sn);
}

void WzMcuQml::onSendReply(const QString &rsp)
{
    // With no recorded entry a default one stands in, tied to no light and to open id -2.
    PendingSend pending;
    if (!m_pendingSends.empty()) {
        pending = m_pendingSends.front();
        m_pendingSends.pop_front();
    }
    if (rsp == LibusbProtocol::sendDataOk()) {
        // A switch the board does not answer is confirmed as soon as it was sent; answered ones
        // wait for onLightAnswer. A late success of an older switch is ignored by
        // setConfirmedLight.
        if (!pending.lightType.isEmpty() && !WzMcuFrames::boardConfirms(pending.lightType, pending.lightOn))
            setConfirmedLight(pending.lightSwitch, pending.lightType, pending.lightOn);
        return;
    }
    bool ok = false;
    // 10 is the length of "send_data,".
    const QJsonObject body = bodyOf(rsp, 10, &ok);
    const QString msg = ok ? body.value(QStringLiteral("error_msg")).toString() : QStringLiteral("invalid reply");
    qCWarning(wzLogUsb).noquote() << "Mcu, send_data failed:" << msg;
    if (pending.lightSwitch != 0) {
        // The switch never reached the board: no answer will come for it.
        dropAwaitedAnswer(pending.lightSwitch);
        // Only a failure of the latest switch reverts the shown light; a failing older switch
        // leaves the newer request shown.
        if (pending.lightSwitch == m_lastLightSwitch) {
            // The light shown as the board last had it (on, if an "off" was lost).
            m_virtualCmdReplyTimer.stop();
            m_lightFollowsBoard = true;
            restoreConfirmedLight();
        }
    }
    // Only "device not open" for the device that is still open calls lose, so a reply about an
    // earlier device does not drop a newly opened one.
    if (ok && body.value(QStringLiteral("error_number")).toInt() == LibusbProtocol::kErrDeviceNotOpen
        && pending.openId == m_openId && m_openId != -1)
        lose();
    emit error(msg);
}

// Filter and focus timers stop checking anything here themselves; m_pendingSends is left as is, so
// replies to frames already queued still pop their entries.
void WzMcuQml::lose()
{
    m_openId = -1;
    m_focusStopTimer.stop();
    m_virtualCmdReplyTimer.stop();
    m_lightReplyTimer.stop();
    m_awaitedLightAnswers.clear();
    setConnected(false);
}

namespace {
// Whether a light answer of the board is the one a switch waits for.
bool answers(WzMcuFrames::Received received, const QString &lightType, bool on)
{
    // True only when the on/off sense agrees and answeredLight maps this answer to the same light
    // type.
    return on == (received != WzMcuFrames::Received::LightOff) && WzMcuFrames::answeredLight(received, lightType) == lightType;
}
} // namespace

// Takes the oldest matching awaited switch and drops those before it. E.g. awaited [#4 uv on, #5
// off, #6 white on] and an "off" answer: #4 cannot match, #5 does, so #4 and #5 are erased with
// one skipped, #6 stays, and with m_lastLightSwitch 6 the shown state keeps #6's request.
void WzMcuQml::onLightAnswer(WzMcuFrames::Received received)
{
    using WzMcuFrames::Received;
    const auto match = std::find_if(m_awaitedLightAnswers.begin(), m_awaitedLightAnswers.end(),
                                    [received](const AwaitedLightAnswer &a) { return answers(received, a.lightType, a.on); });
    QString type;
    const bool on = received != Received::LightOff;
    bool latest = false; // whether the answer tells the state of the latest switch
    quint64 answered = 0;
    if (match != m_awaitedLightAnswers.end()) {
        // Switches sent before the one answered got no answer of their own.
        const auto skipped = match - m_awaitedLightAnswers.begin();
        if (skipped > 0)
            qCWarning(wzLogUsb).noquote() << "Mcu, light switches left unanswered by the controller:" << skipped;
        type = match->lightType;
        latest = match->lightSwitch == m_lastLightSwitch;
        answered = match->lightSwitch;
        m_awaitedLightAnswers.erase(m_awaitedLightAnswers.begin(), match + 1);
    } else {
        // No switch waits for it (its wait ran out, or the board switched by itself): it tells the
        // board's light as it is now, and counts for the state shown unless a switch is on its way.
        type = WzMcuFrames::answeredLight(received, m_latestLightType);
        // Here answered stays 0, so setConfirmedLight gets m_confirmedLightSwitch, passes its
        // check and overwrites the confirmed light.
        latest = m_awaitedLightAnswers.empty();
    }
    if (m_awaitedLightAnswers.empty())
        m_lightReplyTimer.stop();
    setConfirmedLight(answered != 0 ? answered : m_confirmedLightSwitch, type, on);
    m_unansweredLightType.clear();
    if (latest || m_lightFollowsBoard) {
        // Read before the restore, because restoreConfirmedLight only emits on a change.
        const bool wasOpened = m_latestLightOpened;
        restoreConfirmedLight();
        // The board's "off" is announced also when the light was already shown off.
        if (!on && !wasOpened)
            emit latestLightOpenedChanged();
    }
    // Emitted for every light answer, matched or not.
    emit lightSwitched(type, on);
}

// E.g. with #7 confirmed, a late confirmation of #5 is ignored; an equal number passes.
void WzMcuQml::setConfirmedLight(quint64 lightSwitch, const QString &lightType, bool on)
{
    // A late confirmation of an older switch does not undo a newer one the board has carried out.
    if (lightSwitch < m_confirmedLightSwitch)
        return;
    m_confirmedLightSwitch = lightSwitch;
    m_confirmedLightType = lightType;
    m_confirmedLightOpened = on;
}

// Removes only that switch's entry and keeps the others in order; the reply timer stops when none
// are left.
void WzMcuQml::dropAwaitedAnswer(quint64 lightSwitch)
{
    const auto it = std::find_if(m_awaitedLightAnswers.begin(), m_awaitedLightAnswers.end(),
                                 [lightSwitch](const AwaitedLightAnswer &a) { return a.lightSwitch == lightSwitch; });
    if (it == m_awaitedLightAnswers.end())
        return;
    m_awaitedLightAnswers.erase(it);
    if (m_awaitedLightAnswers.empty())
        m_lightReplyTimer.stop();
}

void WzMcuQml::restoreConfirmedLight()
{
    if (m_latestLightType != m_confirmedLightType) {
        m_latestLightType = m_confirmedLightType;
        emit latestLightTypeChanged();
    }
    if (m_latestLightOpened != m_confirmedLightOpened)
        setLatestLightOpened(m_confirmedLightOpened);
}

void WzMcuQml::lightReplyTimeout()
{
    // The state still shows the unanswered request here, which is what the log reports.
    qCWarning(wzLogUsb).noquote() << "Mcu, no reply from the controller to switching" << m_latestLightType
                         << (m_latestLightOpened ? "on" : "off");
    m_virtualCmdReplyTimer.stop();
    // Answers that still come are taken as the board's word on its light.
    m_awaitedLightAnswers.clear();
    m_lightFollowsBoard = true;
    // Read before the restore below, so this records the light whose switch-on went unanswered.
    if (m_latestLightOpened)
        m_unansweredLightType = m_latestLightType;
    restoreConfirmedLight();
    emit error(QStringLiteral("no reply from the controller"));
}

void WzMcuQml::onReceived(const QString &line)
{
    using WzMcuFrames::Received;
    const Received received = WzMcuFrames::classify(line);
    switch (received) {
    case Received::WhiteDownOn:
    case Received::WhiteUpOn:
    case Received::UvPenetrateOn:
    case Received::LightOff:
        onLightAnswer(received);
        break;
    case Received::DoorOpened:
        // Checks both the shown light and one left unanswered; closeAllLight then switches off the
        // shown type.
        if (WzMcuFrames::offWhenDoorOpens(m_latestLightType) || WzMcuFrames::offWhenDoorOpens(m_unansweredLightType))
            closeAllLight();
        emit doorOpened();
        break;
    case Received::DoorClosed:
        emit doorClosed();
        break;
    case Received::PowerOnTick: {
        int tick = 0;
        // Only a tick that parses ends the pause; otherwise filter repetition stays paused.
        if (WzMcuFrames::powerOnTick(line, &tick)) {
            // The query paused the filter repetition; its answer ends the pause.
            m_autoFilterAllowed = true;
            emit powerOnTick(tick);
        }
        break;
    }
    case Received::None:
        break;
    }
}

// ---- operations

void WzMcuQml::switchLight(const QString &lightType, bool isOpen)
{
    // With no device a switch-off is silent, while a switch-on reports an error.
    if (m_openId == -1) {
        qCInfo(wzLogUsb) << "Mcu, switchLight, open_id = -1";
        // A light that cannot come on must not look as if it did (the capture would be dark).
        if (isOpen)
            emit error(QStringLiteral("the controller is not connected"));
        return;
    }
    qCInfo(wzLogUsb).noquote() << "Mcu, switchLight, lightType:" << lightType << ", isOpen:" << isOpen;
    QString frame;
    if (isOpen) {
        QString uv1 = m_uvReflex1Cmd, uv2 = m_uvReflex2Cmd;
        // Only the ini key of the requested UV type is reread; the other frame keeps its held
        // value.
        if (!m_cachedIniCmd) {
            WzIniSetting ini;
            if (lightType == QLatin1String("uv_reflex1"))
                uv1 = checkedFrame(ini.readStr(QStringLiteral("Cmd"), QStringLiteral("UvReflex1"),
                                               WzMcuFrames::defaultUvReflex1Frame()),
                                   WzMcuFrames::defaultUvReflex1Frame(), "UvReflex1");
            if (lightType == QLatin1String("uv_reflex2"))
                uv2 = checkedFrame(ini.readStr(QStringLiteral("Cmd"), QStringLiteral("UvReflex2"),
                                               WzMcuFrames::defaultUvReflex2Frame()),
                                   WzMcuFrames::defaultUvReflex2Frame(), "UvReflex2");
        }
        frame = WzMcuFrames::lightOnFrame(lightType, uv1, uv2);
        if (frame.isEmpty()) {
            const QString msg = QStringLiteral("unknown light type: %1").arg(lightType);
            qCWarning(wzLogUsb).noquote() << "Mcu, switchLight," << msg;
            emit error(msg);
            return;
        }
        // The shown state changes before sending and is announced unconditionally.
        m_latestLightOpened = true;
        if (WzMcuFrames::needsVirtualReply(lightType))
            m_virtualCmdReplyTimer.start();
    } else {
        frame = WzMcuFrames::lightOffFrame();
        m_latestLightOpened = false;
    }
    emit latestLightOpenedChanged();
    m_latestLightType = lightType;
    emit latestLightTypeChanged();
    PendingSend what;
    what.lightOn = isOpen;
    what.lightType = lightType;
    // Numbered before sending, so numbers rise with each switch that reaches sendFrame.
    what.lightSwitch = ++m_lastLightSwitch;
    sendFrame(frame, what);
    // A switch the board answers is timed (from the latest one); any other counts as done once sent.
    m_lightFollowsBoard = false;
    if (WzMcuFrames::boardConfirms(lightType, isOpen)) {
        m_awaitedLightAnswers.push_back(AwaitedLightAnswer{what.lightSwitch, lightType, isOpen});
        // Restarted each time, e.g. switches at 0 ms and 1500 ms time out at 3500 ms unless
        // answered.
        m_lightReplyTimer.start();
    }
}

// Sends "off" for the shown type; with no device it returns silently.
void WzMcuQml::closeAllLight() { switchLight(m_latestLightType, false); }

void WzMcuQml::switchFilterWheel(int filterIndex)
{
    if (m_openId == -1)
        return;
    const QString frame = WzMcuFrames::filterFrame(filterIndex);
    if (frame.isEmpty()) {
        qCWarning(wzLogUsb) << "Mcu, switchFilterWheel, no filter position" << filterIndex;
        return;
    }
    // Remembered before sending; setFilterTimerTimeout resends exactly this text.
    m_lastFilterCmd = QStringLiteral("send_data,%1,%2").arg(m_openId).arg(frame);
    // filterChanged fires only on a change, but the frame is sent every time.
    if (m_filter != filterIndex) {
        m_filter = filterIndex;
        emit filterChanged();
    }
    sendFrame(frame);
}

void WzMcuQml::switchAperture(int apertureIndex)
{
    if (m_openId == -1)
        return;
    const QString frame = WzMcuFrames::apertureFrame(apertureIndex);
    if (frame.isEmpty()) {
        qCWarning(wzLogUsb) << "Mcu, switchAperture, no aperture position" << apertureIndex;
        return;
    }
    if (m_aperture != apertureIndex) {
        m_aperture = apertureIndex;
        emit apertureChanged();
    }
    sendFrame(frame);
}

void WzMcuQml::switchFocus(int focusIndex)
{
    if (m_openId == -1)
        return;
    const QString frame = WzMcuFrames::focusPresetFrame(focusIndex);
    if (frame.isEmpty()) {
        qCWarning(wzLogUsb) << "Mcu, switchFocus, no focus preset" << focusIndex;
        return;
    }
    sendFrame(frame);
}

// No open-id check here; sendFrame drops the frame when no device is open.
void WzMcuQml::focusFar(int step) { sendFrame(WzMcuFrames::focusStepFrame(WzMcuFrames::kFocusFar, step)); }

void WzMcuQml::focusNear(int step) { sendFrame(WzMcuFrames::focusStepFrame(WzMcuFrames::kFocusNear, step)); }

void WzMcuQml::focusStartFar()
{
    if (m_openId == -1)
        return;
    // Pauses filter repetition until the focus stop sequence ends.
    m_autoFilterAllowed = false;
    sendFrame(WzMcuFrames::focusStepFrame(WzMcuFrames::kFocusFar, 0));
}

void WzMcuQml::focusStartNear()
{
    if (m_openId == -1)
        return;
    m_autoFilterAllowed = false;
    sendFrame(WzMcuFrames::focusStepFrame(WzMcuFrames::kFocusNear, 0));
}

void WzMcuQml::focusStop()
{
    if (m_openId == -1)
        return;
    sendFrame(WzMcuFrames::focusStopFrame());
    // One stop frame now, then the timer repeats it every kFocusStopIntervalMs.
    m_focusStopCount = 0;
    m_focusStopTimer.start();
}

void WzMcuQml::focusStopTimerTimeout()
{
    if (m_openId == -1) {
        m_focusStopTimer.stop();
        return;
    }
    sendFrame(WzMcuFrames::focusStopFrame());
    // Ticks at counts 0, 1 and 2 each send a stop, so four stop frames go out over about 300 ms;
    // the third tick restarts the repeat gap and re-enables repetition.
    if (m_focusStopCount == 2) {
        m_focusStopTimer.stop();
        m_lastCmdTime = now();
        m_autoFilterAllowed = true;
    }
    ++m_focusStopCount;
}

void WzMcuQml::switchDrawer(int index)
{
    if (m_openId == -1)
        return;
    const QString frame = WzMcuFrames::drawerFrame(index);
    if (frame.isEmpty()) {
        qCInfo(wzLogUsb) << "Mcu, switchDrawer, no drawer position" << index;
        return;
    }
    sendFrame(frame);
}

void WzMcuQml::switchFloorUp(int index)
{
    if (m_openId == -1)
        return;
    const QString frame = WzMcuFrames::floorFrame(m_currentFloor, index);
    if (frame.isEmpty())
        qCInfo(wzLogUsb) << "Mcu, switchFloorUp, nothing to move from floor" << m_currentFloor << "to" << index;
    else
        sendFrame(frame);
    // The tracked floor advances whether or not a frame went out, with no answer from the board.
    m_currentFloor = WzMcuFrames::floorAfter(m_currentFloor, index);
}

void WzMcuQml::getPowerOnTick()
{
    if (m_openId == -1)
        return;
    // Pauses filter repetition until a parsable tick answer arrives in onReceived.
    m_autoFilterAllowed = false;
    sendFrame(WzMcuFrames::powerOnTickFrame());
}

// ---- timers

void WzMcuQml::virtualCmdReplyTimerTimeout()
{
    // Only if the shown light is still on and of a virtual-reply type; a switch-off within the
    // delay suppresses it.
    if (m_latestLightOpened && WzMcuFrames::needsVirtualReply(m_latestLightType))
        emit lightSwitched(m_latestLightType, true);
}

void WzMcuQml::setFilterTimerTimeout()
{
    if (!m_repeatSetFilter || !m_autoFilterAllowed || m_lastFilterCmd.isEmpty() || m_openId == -1)
        return;
    const QDateTime t = now();
    // E.g. last command at 10000 ms: the tick at 12500 ms skips (2500 < 3000) and the one at 13000
    // ms sends.
    if (m_lastCmdTime.msecsTo(t) < kFilterRepeatGapMs)
        return;
    qCInfo(wzLogUsb) << "auto set filter";
    m_lastCmdTime = t;
    // This command bypasses sendFrame, so the pending entry is pushed here, with the current open
    // id and no light switch.
    m_pendingSends.push_back(PendingSend{false, QString(), m_openId, 0});
    queue(m_lastFilterCmd);
}

// Restarts the repeat gap, so the next automatic filter command waits kFilterRepeatGapMs from now.
void WzMcuQml::cmdExecBefore(const QString &) { m_lastCmdTime = now(); }
