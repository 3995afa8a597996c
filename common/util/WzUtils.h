#pragma once
// Small services for the capture program's pages (QML singleton "WzUtils"): duration texts,
// paths, files, clipboard, build switches and light-type names. Stateless.
#include "WzEnum.h"

#include <QObject>
#include <QString>

class WzUtils : public QObject {
    Q_OBJECT
public:
    explicit WzUtils(QObject *parent = nullptr);

    Q_INVOKABLE QString getTimeStr(int ms, bool isShowMs, bool isText, bool isFileName);
    Q_INVOKABLE QString getTimeStr(int ms, bool isShowMs, bool isText);
    Q_INVOKABLE QString getTimeStr(int ms, bool isShowMs);

    Q_INVOKABLE void processEvents();
    Q_INVOKABLE void copyToClipboard(const QString &text);
    Q_INVOKABLE bool validatePath(const QString &path);
    Q_INVOKABLE QString toLocalPath(const QString &path);
    Q_INVOKABLE QString toLocalFile(const QString &fileName);
    Q_INVOKABLE QString appName();
    Q_INVOKABLE QString appVersion();
    Q_INVOKABLE void sleep(int ms);
    Q_INVOKABLE QString desktopPath();
    Q_INVOKABLE bool deleteFile(const QString &fileName);
    Q_INVOKABLE bool openPath(const QString &path);
    Q_INVOKABLE bool openPathByFileName(const QString &fileName);
    Q_INVOKABLE bool openDataPath();
    // The program keeps its own log file (there is no outside viewer on this platform):
    // open the folder that holds it.
    Q_INVOKABLE bool openDbgView();

    Q_INVOKABLE QString lightTypeStr(WzEnum::LightType lt);
    Q_INVOKABLE WzEnum::LightType lightTypeFromStr(const QString &s);

    // Build switches of this build.
    Q_INVOKABLE bool isChemiCapture() { return true; }
    Q_INVOKABLE bool isExposureArea() { return true; }
    Q_INVOKABLE bool isMedFilTiff8bit() { return true; }
    Q_INVOKABLE bool isOnlylanguage() { return false; }
    Q_INVOKABLE bool isGelCapture() { return false; }
    Q_INVOKABLE bool isTcpClient() { return false; }
    Q_INVOKABLE bool isDemo() { return false; }
    Q_INVOKABLE bool isMac() { return false; }
    Q_INVOKABLE bool isMini() { return false; }
    Q_INVOKABLE bool isThirdChemi() { return false; }
    Q_INVOKABLE bool isOEM() { return false; }
    Q_INVOKABLE bool isOEMJP() { return false; }
    Q_INVOKABLE bool isNoLogo() { return false; }

    // Shared by both programs' utilities.
    static QString lightTypeText(int lt);
    static int lightTypeFromText(const QString &s);
    static void sleepProcessingEvents(int ms);
    static bool openLocalPath(const QString &path);
    // Folder of the capture program's log file: desktop / organisation / "Nivo Capture".
    static QString logFolder();
};
