/*
 * Runs auto focus with four timers. The move timer waits out a motor step, then the check timer
 * waits before onCheck requests a frame, feeds its sharpness to WzAutoFocusCore and acts on the
 * answer. On Finish the settle timer pauses, a reverse move is emitted, and the stop timer ends
 * the run with a motor stop. Every way out emits finished() and clears m_running.
 */
#include "WzAutoFocus.h"

#include "WzFocusMeasure.h"
#include "WzLogService.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

WzAutoFocus::WzAutoFocus(QObject *parent) : QObject(parent)
{
    // The 150 ms move and 50 ms check make one 200 ms cycle; kReverseMs is that cycle times
    // kWindow + 1, which is 1600 ms.
    m_moveTimer.setInterval(int(WzAutoFocusCore::kMoveTimeMs));
    m_checkTimer.setInterval(int(WzAutoFocusCore::kCheckTimeMs));
    m_stopTimer.setInterval(WzAutoFocusCore::kReverseMs);
    m_stopTimer.setSingleShot(true);
    // The pause after the peak is found, before the reverse move (no sleeping on the GUI thread).
    m_settleTimer.setInterval(200);
    m_settleTimer.setSingleShot(true);
    connect(&m_moveTimer, &QTimer::timeout, this, [this] {
        m_moveTimer.stop();
        m_checkTimer.start();
    });
    connect(&m_checkTimer, &QTimer::timeout, this, [this] {
        m_checkTimer.stop();
        onCheck();
    });
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        m_stopTimer.start();
        // The reverse goes against the current direction, and its step argument equals the stop
        // timer's duration.
        if (m_core.directionFar())
            emit focusNear(WzAutoFocusCore::kReverseMs);
        else
            emit focusFar(WzAutoFocusCore::kReverseMs);
    });
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        writeLog("DoFocusStop");
        emit focusStop();
        finish();
    });
}

void WzAutoFocus::writeLog(const QString &text)
{
    qCInfo(wzLogService).noquote() << "AutoFocus:" << text;
    emit log(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz") + ":" + text);
}

void WzAutoFocus::start()
{
    m_stopTimer.stop();
    m_settleTimer.stop();
    // The settle and stop timers are stopped first so that a reverse or stop left from an earlier
    // run cannot fire into the new one.
    m_core.start();
    m_running = true;
    writeLog("DoFocusFar");
    emit focusFar(WzAutoFocusCore::kMoveStep);
    m_checkTimer.stop();
    m_moveTimer.start();
}

void WzAutoFocus::moveOn()
{
    if (m_core.directionFar()) {
        writeLog("DoFocusFar");
        emit focusFar(WzAutoFocusCore::kMoveStep);
    } else {
        writeLog("DoFocusNear");
        emit focusNear(WzAutoFocusCore::kMoveStep);
    }
    m_moveTimer.start();
}

void WzAutoFocus::takeImage(const uint8_t *data, QSize size, const QRect &rect)
{
    if (!data || size.isEmpty())
        return;
    // The frame is read as one byte per pixel, width × height bytes. The buffer only grows and is
    // never shrunk.
    const size_t bytes = size_t(size.width()) * size_t(size.height());
    if (m_frame.size() < bytes)
        m_frame.resize(bytes);
    std::memcpy(m_frame.data(), data, bytes);
    m_frameSize = size;
    m_sample = WzFocusMeasure::sharpness(m_frame.data(), size, rect);
    m_haveSample = true;
}

void WzAutoFocus::onCheck()
{
    writeLog("CheckLine");
    // getImage() handlers are expected to call takeImage synchronously. When none delivers a
    // frame, m_haveSample stays false and the core counts a check without a sample.
    m_haveSample = false;
    emit getImage();
    const WzAutoFocusCore::Action action = m_core.check(m_haveSample, m_sample);
    switch (action) {
    case WzAutoFocusCore::Action::Continue:
        moveOn();
        break;
    case WzAutoFocusCore::Action::Reverse:
        if (m_core.trend() == WzAutoFocusCore::Falling)
            writeLog(QString::fromUtf8("直接出现下降趋势, 往回转"));
        moveOn();
        break;
    case WzAutoFocusCore::Action::Stop:
        writeLog("DoFocusStop");
        emit focusStop();
        finish();
        break;
    case WzAutoFocusCore::Action::Finish:
        writeLog(QString::fromUtf8("找到了最清晰的位置, 开始逆向转并开启停止聚焦的定时器"));
        // Finish only starts the settle timer, so the run stays running until the stop timer
        // fires.
        m_settleTimer.start();
        break;
    case WzAutoFocusCore::Action::GiveUp:
        qCWarning(wzLogService) << "AutoFocus: no sharpest position found after" << WzAutoFocusCore::kMaxChecks << "checks";
        writeLog("DoFocusStop");
        emit focusStop();
        finish();
        break;
    }
    emit newFrame();
}

void WzAutoFocus::finish()
{
    m_moveTimer.stop();
    m_checkTimer.stop();
    m_running = false;
    emit finished();
}

void WzAutoFocus::stop()
{
    writeLog("stop auto focus");
    m_moveTimer.stop();
    m_checkTimer.stop();
    m_settleTimer.stop();
    m_stopTimer.stop();
    writeLog("DoFocusStop");
    emit focusStop();
    writeLog("DoFocusStop");
    emit focusStop();
    m_running = false;
    emit finished();
}

void WzAutoFocus::refuse(const QString &reason)
{
    qCWarning(wzLogService).noquote() << "AutoFocus not started:" << reason;
    m_running = false;
    emit finished();
}
