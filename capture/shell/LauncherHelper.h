#pragma once
// Tells an outside launcher that the window is up and that it closes. The launcher names two
// events on the command line ("--startedEvent NAME", "--exitingEvent NAME", or "--opt=NAME");
// started() and exiting() set them. Both may be called any number of times; each call reads the
// command line again. Other options on the command line are ignored, never fatal.
#include <QObject>
#include <QString>
#include <QStringList>

class LauncherHelper : public QObject {
    Q_OBJECT
public:
    explicit LauncherHelper(QObject *parent = nullptr);

    Q_INVOKABLE void started();
    Q_INVOKABLE void exiting();

    // The command line to read instead of the application's (tests).
    void setArguments(const QStringList &arguments);

    // Value of "--option" in arguments (program path first); empty when absent.
    static QString optionValue(const QStringList &arguments, const QString &option);

private:
    void setEvent(const QString &option, const char *label);
    QStringList arguments() const;

    QStringList m_arguments;
    bool m_hasArguments = false;
};
