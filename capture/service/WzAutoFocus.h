#pragma once
// Rectangle auto focus on the live preview: steps the focus motor (through signals the capture
// service forwards to the instrument controller), measures the preview's sharpness between
// moves and stops past the sharpest position. GUI thread only; three timers sequence the run,
// WzAutoFocusCore makes the decisions.
#include "WzAutoFocusCore.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <vector>

class WzAutoFocus : public QObject {
    Q_OBJECT
public:
    explicit WzAutoFocus(QObject *parent = nullptr);

    // Starts a run (any run in progress is restarted from scratch).
    void start();
    // Stops the run: motor stop twice (the controller may miss one while moving), then finished.
    void stop();
    // Ends a run that cannot start (no live view, no selection, no preview): logs why, finished.
    void refuse(const QString &reason);
    bool isRunning() const { return m_running; }
    // Whether a timer of the run is still set (a move, check, settle or reverse still to come).
    bool stepPending() const
    {
        return m_moveTimer.isActive() || m_checkTimer.isActive() || m_settleTimer.isActive() || m_stopTimer.isActive();
    }

    // Called from the getImage() handler, synchronously inside the check: copies the frame and
    // measures it over rect (clipped to the frame).
    void takeImage(const uint8_t *data, QSize size, const QRect &rect);

    const WzAutoFocusCore &core() const { return m_core; }
    const std::vector<uint8_t> &frameCopy() const { return m_frame; }

signals:
    void getImage();
    void focusFar(int step);
    void focusNear(int step);
    void focusStop();
    void log(const QString &msg);
    void finished();
    void newFrame();

private:
    void writeLog(const QString &text);
    void moveOn();
    void onCheck();
    void finish();

    WzAutoFocusCore m_core;
    QTimer m_moveTimer, m_checkTimer, m_stopTimer, m_settleTimer;
    std::vector<uint8_t> m_frame;
    QSize m_frameSize;
    bool m_haveSample = false;
    qint64 m_sample = 0;
    bool m_running = false;
};
