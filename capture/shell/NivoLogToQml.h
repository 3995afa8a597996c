#pragma once
// The QML log view's source (QML type "NivoLogToQml" of module "Nivo"): receives every
// non-debug message of the program from its construction to its destruction. Emitted in the
// logging thread; connections from the GUI thread are queued for workers' messages.
#include <QObject>
#include <QString>
#include <QtGlobal>

class NivoLogToQml : public QObject {
    Q_OBJECT
public:
    explicit NivoLogToQml(QObject *parent = nullptr);
    ~NivoLogToQml() override;

    // Local date and time, "yyyy-MM-dd hh:mm:ss.zzz".
    Q_INVOKABLE QString nowStr() const;

signals:
    void message(QtMsgType type, QString msg);
};

Q_DECLARE_METATYPE(QtMsgType)
