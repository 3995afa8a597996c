#pragma once
// The program's debug log file. On this platform no outside viewer is started: while switched on,
// the program itself appends every message with a timestamp to
// <desktop>/<organisation>/"Nivo Capture"/"Nivo Capture.log".
// Created by start-up before the application object, so nothing here relies on its names.
#include "WzLogFile.h"

#include <QObject>
#include <QString>

class WzLogger : public QObject {
    Q_OBJECT
public:
    explicit WzLogger(QObject *parent = nullptr);
    // Detaches and closes the log file.
    ~WzLogger() override;

    // Starts writing the log file. True when it is written (now or already before); false when
    // the folder or the file cannot be made, which is logged as a warning.
    Q_INVOKABLE bool startDbgView();
    // The log runs until the program ends; nothing to do.
    Q_INVOKABLE void stopDbgView() {}

    static QString logFileName();

private:
    WzLogFile m_file;
};
