#pragma once
// The analysis program's utilities (QML singleton "WzUtils" there): a subset of the capture
// program's, with its own version and duration texts.
#include <QObject>
#include <QString>

class WzAnalysisUtils : public QObject {
    Q_OBJECT
public:
    explicit WzAnalysisUtils(QObject *parent = nullptr);
    ~WzAnalysisUtils() override;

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
    Q_INVOKABLE bool isDebug() { return false; }
    Q_INVOKABLE bool isOEM() { return false; }
    Q_INVOKABLE bool isOEMJP() { return false; }
    Q_INVOKABLE bool isNoLogo() { return false; }
};
