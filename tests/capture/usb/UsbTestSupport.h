#pragma once
// Test support: collects the worker's lines on the test thread (queued, so no test state is
// touched from the worker's threads) and waits for them while events are processed.
#include "LibusbThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtTest>

class LineLog : public QObject {
    Q_OBJECT
public:
    QStringList lines;
    QStringList before; // execBefore, in order

    void watch(LibusbThread *worker)
    {
        connect(worker, &LibusbThread::rsp, this, &LineLog::add, Qt::QueuedConnection);
        connect(worker, &LibusbThread::execBefore, this, &LineLog::addBefore, Qt::QueuedConnection);
    }
    // Waits (up to 5 s of real time, normally a few ms) until a line starts with `prefix`, and
    // takes it and every line before it out of the log.
    QString take(const QString &prefix, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (int i = 0; i < lines.size(); ++i) {
                if (lines.at(i).startsWith(prefix)) {
                    const QString line = lines.at(i);
                    lines.erase(lines.begin(), lines.begin() + i + 1);
                    return line;
                }
            }
            if (timer.elapsed() > timeoutMs)
                return QString();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QTest::qWait(1);
        }
    }
    // Lets queued lines arrive for a short moment and tells whether one starts with prefix.
    bool seenWithin(const QString &prefix, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (const QString &line : lines)
                if (line.startsWith(prefix))
                    return true;
            QTest::qWait(1);
        }
        return false;
    }

public slots:
    void add(const QString &line) { lines.append(line); }
    void addBefore(const QString &cmd) { before.append(cmd); }
};

// The JSON body after "word,".
inline QJsonObject bodyOf(const QString &line)
{
    const int comma = line.indexOf(QLatin1Char(','));
    return QJsonDocument::fromJson(line.mid(comma + 1).toUtf8()).object();
}

// Ends a worker and lets its deferred deletion run; true when it is gone.
inline bool finishWorker(QPointer<LibusbThread> &worker)
{
    if (!worker)
        return true;
    worker->addCommand(QStringLiteral("exit_thread"));
    if (!worker->wait(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (worker && timer.elapsed() < 5000) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return worker.isNull();
}
