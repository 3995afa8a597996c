#pragma once
// Switches the capture program's interface language and font (QML singleton "WzI18N").
// The language, translator and font are process-wide, shared by every instance.
#include <QFont>
#include <QObject>
#include <QString>

class WzI18N : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QFont font READ font NOTIFY fontChanged)
public:
    explicit WzI18N(QObject *parent = nullptr);

    // Id of the bundled "SourceHanSansSC-Medium.otf" as start-up loaded it (-1 when missing).
    static void setFontId(int id);

    Q_INVOKABLE void switchLanguage(const QString &language, bool isRetranslate);
    Q_INVOKABLE void switchLanguage(const QString &language) { switchLanguage(language, true); }

    QString language() const;
    QFont font() const;

signals:
    void languageChanged(const QString &language);
    void fontChanged();
};
