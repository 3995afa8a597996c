/*
 * Keeps the analysis program's language and bundled font id in function-local statics, so every
 * instance reads the same values. switchLanguage updates them, installs the matching translator
 * and application font, then optionally retranslates the QML engine.
 */
#include "WzAnalysisI18N.h"

#include "WzTranslator.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>

namespace {
QString &currentLanguage()
{
    static QString language;
    return language;
}
int &fontId()
{
    static int id = -1;
    return id;
}
} // namespace

// For example, a system locale of "zh_CN" or "ZH_TW" gives true.
WzAnalysisI18N::WzAnalysisI18N(QObject *parent)
    : QObject(parent), m_systemLanguageIsZh(QLocale::system().name().startsWith("zh", Qt::CaseInsensitive))
{
}

void WzAnalysisI18N::setFontId(int id) { fontId() = id; }

QString WzAnalysisI18N::language() const { return currentLanguage(); }

void WzAnalysisI18N::switchLanguage(const QString &language, bool isRetranslate)
{
    // Asking for the current language again does nothing: no signals and no translator reload.
    if (language == currentLanguage())
        return;
    currentLanguage() = language;
    emit languageChanged(language);
    emit isZhChanged(language == QLatin1String("zh"));

    WzTranslator::install(language);
    QGuiApplication::setFont(WzTranslator::fontFor(language, fontId()));

    if (isRetranslate) {
        // The engine is looked up first as the parent, then through the object's QML context; with
        // neither, no retranslation happens.
        QQmlEngine *engine = qobject_cast<QQmlEngine *>(parent());
        if (!engine)
            engine = qmlEngine(this);
        if (engine)
            engine->retranslate();
    }
}
