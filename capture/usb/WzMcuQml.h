#pragma once
// The instrument object (QML type WzMcu): finds and opens the cabinet's controller board through
// the USB worker, turns each device operation into a controller frame queued as "send_data", and
// turns the board's frames ("data_received" lines) into signals.
//
// GUI thread only. The worker is reached only through its command queue and is held through a
// guarded pointer, because it deletes itself once its thread has finished (also when something
// else ended it). Replies arrive queued on rsp(), tagged with the generation of the worker
// connection they came through: uninit() starts a new generation, so replies a worker posted
// before it was shut down (a late "open_device", answers to sends of the old session) are
// dropped instead of being taken for answers of the next session.
//
// uninit() waits for the worker's end at most kUninitWaitMs; a worker that does not end by then
// (a USB call that hangs) is reported with error("the USB worker did not stop") and left to
// delete itself when it ends.
//
// Backend: chosen when the worker is created (init) by the environment variable NIVO_USB_BACKEND,
// "virtual" (the default: the virtual cabinet's board) or "libusb" (the real USB stack); see
// WzUsbBackendChoice. Tests may hand in their own backend with setBackendForTest().
//
// Operations other than init, uninit, exec, openDevice and getOpenId do nothing while no device
// is open (open id -1); switching a light on then reports error("the controller is not
// connected"). Results come back as signals; nothing waits for the hardware.
//
// A light switch the board answers (see WzMcuFrames::boardConfirms) that is not answered within
// the reply timeout is reported as error("no reply from the controller"), and latestLightType /
// latestLightOpened return to what the board last confirmed.
//
// The board answers light switches in the order they were sent, and its answers do not say which
// switch they answer ("off" is the same for every light). Each answer is therefore matched to the
// oldest switch still waiting for an answer of its kind: it reports and confirms that switch only,
// so a late "off" of an earlier switch never marks a light switched on after it as off. While a
// newer switch is still on its way, latestLightType / latestLightOpened keep showing that newer
// request; once the latest switch is answered they equal what the board confirmed.
#include "WzMcuFrames.h"

#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class LibusbThread;
class UsbBackend;

class WzMcuQml : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(QString latestLightType READ latestLightType NOTIFY latestLightTypeChanged)
    Q_PROPERTY(bool latestLightOpened READ latestLightOpened NOTIFY latestLightOpenedChanged)
    Q_PROPERTY(int aperture READ aperture NOTIFY apertureChanged)
    Q_PROPERTY(int filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(bool repeatSetFilter READ repeatSetFilter WRITE setRepeatSetFilter NOTIFY repeatSetFilterChanged)
    Q_PROPERTY(int availableCount READ availableCount WRITE setAvailableCount NOTIFY availableCountChanged)
    Q_PROPERTY(QJsonArray devices READ devices WRITE setDevices NOTIFY devicesChanged)
public:
    explicit WzMcuQml(QObject *parent = nullptr);
    ~WzMcuQml() override; // calls uninit()

    static constexpr int kFocusStopIntervalMs = 100;
    static constexpr int kVirtualReplyMs = 300;
    static constexpr int kSetFilterIntervalMs = 500;
    static constexpr int kFilterRepeatGapMs = 3000;
    static constexpr int kLightReplyTimeoutMs = 2000;
    // Longer than the worker's own longest wait (a cancelled read, LibusbThread::kCancelWaitMs).
    static constexpr int kUninitWaitMs = 8000;

    bool connected() const { return m_connected; }
    QString latestLightType() const { return m_latestLightType; }
    bool latestLightOpened() const { return m_latestLightOpened; }
    int aperture() const { return m_aperture; }
    int filter() const { return m_filter; }
    bool repeatSetFilter() const { return m_repeatSetFilter; }
    void setRepeatSetFilter(bool on);
    int availableCount() const { return m_availableCount; }
    void setAvailableCount(int count);
    QJsonArray devices() const { return m_devices; }
    void setDevices(const QJsonArray &devices);

    Q_INVOKABLE void init();
    Q_INVOKABLE void uninit();
    Q_INVOKABLE void exec(const QString &cmd);
    Q_INVOKABLE void openDevice(int bus, int address);
    Q_INVOKABLE int getOpenId() const { return m_openId; }
    // Name of the backend in use, or of the one init() will use ("virtual cabinet", "libusb").
    Q_INVOKABLE QString backendName() const;

    Q_INVOKABLE void switchLight(const QString &lightType, bool isOpen);
    Q_INVOKABLE void closeAllLight();
    Q_INVOKABLE void switchFilterWheel(int filterIndex);
    Q_INVOKABLE void switchAperture(int apertureIndex);
    Q_INVOKABLE void switchFocus(int focusIndex);
    Q_INVOKABLE void focusFar(int step);
    Q_INVOKABLE void focusNear(int step);
    Q_INVOKABLE void focusStartFar();
    Q_INVOKABLE void focusStartNear();
    Q_INVOKABLE void focusStop();
    Q_INVOKABLE void switchDrawer(int index);
    Q_INVOKABLE void switchFloorUp(int index);
    Q_INVOKABLE void getPowerOnTick();

    // Tests: the backend the next init() uses, and the clock of the filter repetition gate.
    void setBackendForTest(std::shared_ptr<UsbBackend> backend);
    void setClockForTest(std::function<QDateTime()> now);
    // Sees every command this object hands to the worker, in order.
    void setCommandObserverForTest(std::function<void(const QString &)> observer);
    void setLightReplyTimeoutForTest(int ms) { m_lightReplyTimer.setInterval(ms); }
    // Tests: the backend in use (to inject faults into the virtual controller once it is open).
    std::shared_ptr<UsbBackend> backendForTest() const { return m_backend; }
    void setUninitWaitForTest(int ms) { m_uninitWaitMs = ms; }
    // Whether a timer that can still report is running (tests wait for these to end instead of
    // waiting a fixed time).
    bool virtualReplyPending() const { return m_virtualCmdReplyTimer.isActive(); }
    bool lightReplyPending() const { return m_lightReplyTimer.isActive(); }
    bool focusStopRepeating() const { return m_focusStopTimer.isActive(); }
    int currentFloor() const { return m_currentFloor; }

signals:
    void connectedChanged();
    void latestLightTypeChanged();
    void latestLightOpenedChanged();
    void apertureChanged();
    void filterChanged();
    void repeatSetFilterChanged();
    void availableCountChanged();
    void devicesChanged();

    void lightSwitched(QString lightType, bool isOpened);
    void doorOpened();
    void doorClosed();
    void opened(QString sn);
    void error(QString errorMsg);
    void response(QString response);
    void powerOnTick(int tick);

public slots:
    void rsp(const QString &rsp);

private slots:
    void focusStopTimerTimeout();
    void virtualCmdReplyTimerTimeout();
    void setFilterTimerTimeout();
    void cmdExecBefore(const QString &cmd);
    void lightReplyTimeout();

private:
    // What a queued "send_data" was for, so that its reply can be matched (replies come in order).
    struct PendingSend {
        bool lightOn = false;
        QString lightType;
        int openId = -2; // the device it went to; -2 for raw commands
        quint64 lightSwitch = 0; // number of the light switch it carries; 0 for other frames
    };
    // A light switch sent and not yet answered by the board, oldest first.
    struct AwaitedLightAnswer {
        quint64 lightSwitch = 0;
        QString lightType;
        bool on = false;
    };

    void queue(const QString &cmd);
    // Connects the new worker's replies under a new generation.
    void connectWorker();
    void post(LibusbThread *worker, const QString &cmd);
    void sendFrame(const QString &frame);
    void sendFrame(const QString &frame, const PendingSend &what);
    void onSendReply(const QString &rsp);
    // A light answer of the board: matched to the switch it answers, then reported.
    void onLightAnswer(WzMcuFrames::Received received);
    // Records what the board has carried out for a switch, unless a newer switch is already recorded.
    void setConfirmedLight(quint64 lightSwitch, const QString &lightType, bool on);
    // Forgets the awaited answer of one switch (its frame never reached the board).
    void dropAwaitedAnswer(quint64 lightSwitch);
    // Back to the state the board last confirmed.
    void restoreConfirmedLight();
    void onOpenReply(const QString &rsp);
    void onEnumReply(const QString &rsp);
    void onReceived(const QString &line);
    void lose();
    void setConnected(bool connected);
    void setLatestLightOpened(bool opened);
    QString readVidPid();
    QDateTime now() const;

    bool m_connected = false;
    int m_availableCount = 0;
    QJsonArray m_devices;
    QPointer<LibusbThread> m_worker;
    quint64 m_generation = 0; // of the current worker connection; replies of older ones are dropped
    int m_uninitWaitMs = kUninitWaitMs;
    std::shared_ptr<UsbBackend> m_backend; // the worker's backend, for its name
    int m_openId = -1;
    int m_currentFloor = 0;
    QString m_latestLightType;
    bool m_latestLightOpened = false;
    int m_aperture = 0;
    int m_filter = 0;
    QTimer m_focusStopTimer;
    int m_focusStopCount = 0;
    QTimer m_virtualCmdReplyTimer;
    QTimer m_lightReplyTimer;
    QString m_confirmedLightType;
    bool m_confirmedLightOpened = false;
    quint64 m_confirmedLightSwitch = 0; // the switch the confirmed light belongs to
    std::deque<AwaitedLightAnswer> m_awaitedLightAnswers;
    quint64 m_lastLightSwitch = 0; // number of the latest switchLight that sent a frame
    // The latest switch went unanswered or failed: the state shown follows every answer again.
    bool m_lightFollowsBoard = false;
    // A light whose switch-on went unanswered: the board may have it on all the same, so an
    // opened door switches it off too. Cleared by the next answer about the light.
    QString m_unansweredLightType;
    QDateTime m_lastCmdTime;
    QString m_lastFilterCmd;
    bool m_repeatSetFilter = false;
    bool m_autoFilterAllowed = true;
    QTimer m_setFilterTimer;
    bool m_cachedIniCmd = true;
    QString m_uvReflex1Cmd;
    QString m_uvReflex2Cmd;

    std::deque<PendingSend> m_pendingSends;
    std::shared_ptr<UsbBackend> m_testBackend;
    std::function<QDateTime()> m_clock;
    std::function<void(const QString &)> m_observer;
};
