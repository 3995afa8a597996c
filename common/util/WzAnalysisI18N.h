#pragma once
// Switches the analysis program's interface language (context property "i18n", owned by the
// QML engine). Shares the translator with nothing else: the analysis program is its own process.
#include <QObject>
#include <QString>

class WzAnalysisI18N : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool isZh READ isZh NOTIFY isZhChanged)
    Q_PROPERTY(bool systemLanguageIsZh READ systemLanguageIsZh CONSTANT)
public:
    explicit WzAnalysisI18N(QObject *parent = nullptr);

    static void setFontId(int id);

    Q_INVOKABLE void switchLanguage(const QString &language, bool isRetranslate);
    Q_INVOKABLE void switchLanguage(const QString &language) { switchLanguage(language, true); }

    QString language() const;
    bool isZh() const { return language() == QLatin1String("zh"); }
    bool systemLanguageIsZh() const { return m_systemLanguageIsZh; }

signals:
    void languageChanged(const QString &language);
    void isZhChanged(bool isZh);

private:
    bool m_systemLanguageIsZh = false;
};
