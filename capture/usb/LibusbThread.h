#pragma once
// The USB worker: takes text commands from a queue, runs each against the USB backend and answers
// each with one text reply through rsp() (protocol in LibusbProtocol.h). Reads from open devices
// run continuously on the event thread (LibusbHandleEventsThread) and arrive as "data_received"
// lines through the same signal.
//
// Threads and ownership:
// - GUI thread: addCommand() only (takes m_queueLock for the append).
// - Worker thread (run()): the only user of m_openDevices, m_nextOpenId, m_initCount and of every
//   blocking backend call. It creates, stops and deletes the event thread.
// - Event thread: the read callbacks. They touch one OpenDevice's read state under its readMutex,
//   resubmit its transfer and emit rsp(); anything more (stall recovery, a vanished device) is
//   handed to the worker as an internal request under m_queueLock.
// - A record is freed only by the worker, after its read is no longer in flight and its read
//   callback is done with it (the callback marks itself running under readMutex, clears the mark
//   as its last touch of the record, and the worker waits for both). Backends call a callback
//   through a copy of its function, so freeing the transfer then is safe. A device handle is never closed, nor its transfer freed, while the transfer is in
//   flight: a read whose cancel is not answered within the cancel wait keeps its record, handle
//   and transfer, and is tried again at teardown; if it is still in flight then, the handle is
//   left open (and logged) rather than closed under the USB library.
// - The backend is shared; it outlives the worker's use of it (the worker holds a reference).
//
// The object lives on the thread that made it and deletes itself: "exit_thread" ends with a
// deferred deletion, run on the owning thread, whose destructor first waits for the thread's end.
// "exit_thread" always tears down fully: every device closed, the event thread stopped, the
// backend's exit() called. Deleting a running worker sends "exit_thread" and waits.
#include "LibusbProtocol.h"
#include "UsbBackend.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class LibusbHandleEventsThread;

class LibusbThread : public QThread {
    Q_OBJECT
public:
    explicit LibusbThread(std::shared_ptr<UsbBackend> backend, QObject *parent = nullptr);
    ~LibusbThread() override;

    void addCommand(const QString &cmd);

    // Longest wait for a cancelled read to report back (and its callback to return) before the
    // device is given up for its user; its handle and transfer then stay until the read has
    // ended, and are tried once more, with the same bound, at teardown.
    static constexpr int kCancelWaitMs = 5000;
    // Tests: a shorter cancel wait. Set before start().
    void setCancelWaitForTest(int ms) { m_cancelWaitMs = ms; }

signals:
    void rsp(QString rsp);
    void execBefore(QString cmd);

protected:
    void run() override;

private:
    struct OpenDevice {
        uint32_t id = 0;
        UsbBackend::Handle handle = 0;
        UsbBackend::TransferId readTransfer = 0;
        uint8_t readEndpoint = LibusbProtocol::kReadEndpoint;
        int readLength = LibusbProtocol::kReadLength;
        unsigned readTimeoutMs = LibusbProtocol::kReadTimeoutMs;
        // Read state, shared with the event thread.
        std::mutex readMutex;
        std::condition_variable readIdle; // signalled when readInFlight turns false
        bool readInFlight = false;
        bool inCallback = false; // the read callback is running (it signals readIdle on return)
        bool closing = false;
        bool released = false; // interface released, handle closed, transfer freed
    };

    enum class Internal { ClearStall, DropDevice, ReadStopped };
    struct InternalRequest {
        Internal kind;
        uint32_t id;
        int code;
    };

    // Commands.
    QString doInit();
    QString doUninit();
    QString doEnumDevices(const QString &cmd);
    QString doOpenDevice(const QString &cmd);
    QString doSendData(const QString &cmd);
    QString doCloseDevice(const QString &cmd);
    // Back to uninitialised: every device closed, the event thread stopped, the backend's exit().
    void shutDown();

    // Devices and reads.
    void startRead(OpenDevice *dev);
    void onReadDone(OpenDevice *dev, const UsbBackend::TransferResult &result);
    void closeDevice(uint32_t id);
    // Waits (bounded) until dev's read is neither in flight nor in its callback; true when idle.
    bool waitReadIdle(OpenDevice *dev);
    // Releases, closes and frees what dev holds; only once its read is idle.
    void release(OpenDevice *dev);
    // Teardown: zombies whose read has ended since are released; the others are left open.
    void settleZombies();
    void closeAllDevices();
    void dropDevice(uint32_t id, int code);
    void postInternal(const InternalRequest &request);
    // Every line goes out here (worker or event thread).
    void emitRsp(const QString &line);
    // Last thing run() does; the destructor takes the same lock.
    void markEnded();
    void handleInternal(const InternalRequest &request);
    void stopEvents();

    std::shared_ptr<UsbBackend> m_backend;

    uint32_t m_nextOpenId = 0;
    std::map<uint32_t, std::unique_ptr<OpenDevice>> m_openDevices;
    // Standard primitives rather than Qt's, so that ThreadSanitizer sees the hand-over.
    std::condition_variable m_queueNotEmpty;
    QStringList m_queue;
    std::deque<InternalRequest> m_internal; // guarded by m_queueLock, served before commands
    std::mutex m_queueLock;
    // Records whose read did not report back after cancelling: their callback may still come, so
    // they live until the event thread has stopped.
    std::vector<std::unique_ptr<OpenDevice>> m_zombies;
    int m_initCount = 0;
    int m_cancelWaitMs = kCancelWaitMs;
    std::mutex m_endLock;
    bool m_ended = false; // guarded by m_endLock
    LibusbHandleEventsThread *m_events = nullptr;
};
