#pragma once
// The program's own log file: every message is appended as one timestamped line and written
// through at once, so the file is complete up to the last message even after a crash.
// Thread-safe: any thread may append while another opens or closes the file.
#include <QString>
#include <QtGlobal>

#include <mutex>

class WzLogFile {
public:
    WzLogFile() = default;
    ~WzLogFile();
    WzLogFile(const WzLogFile &) = delete;
    WzLogFile &operator=(const WzLogFile &) = delete;

    // Creates the folder (with parents) and opens folder + "/" + fileName for appending.
    // False, with *failure set, when either step fails. Opening again closes the previous file.
    bool open(const QString &folder, const QString &fileName, QString *failure = nullptr);
    void close();
    bool isOpen() const;
    QString path() const;

    // "[yyyy-MM-dd hh:mm:ss.zzz] <level>: <message>" plus a newline. Does nothing when closed.
    void append(QtMsgType type, const QString &message);

    static QString levelName(QtMsgType type);

private:
    mutable std::mutex m_mutex;
    int m_fd = -1;
    QString m_path;
};
