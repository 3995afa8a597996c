/*
 * Owns one QTranslator, created lazily as a child of the application, that install() reloads for
 * each language. It also picks an interface font per language from the installed families.
 */
#include "WzTranslator.h"

#include "WzLogUtil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

namespace WzTranslator {

static QTranslator *translator()
{
    // Created on first use and parented to the application object as it stands at that moment.
    static QTranslator *instance = nullptr;
    if (!instance)
        instance = new QTranslator(QCoreApplication::instance());
    return instance;
}

bool install(const QString &language)
{
    QTranslator *t = translator();
    // Removed before reloading, so a failed load never leaves the previous language installed; the
    // result is only logged.
    const bool removed = QCoreApplication::removeTranslator(t);
    qCInfo(wzLogUtil) << "removeTranslator:" << removed;
    // Looks under ":/translations" for "i18n_" plus the locale's name variants, for example
    // i18n_en.qm for "en".
    const bool loaded = t->load(QLocale(language), "i18n", "_", ":/translations");
    qCInfo(wzLogUtil) << "load translator" << language << ":" << loaded;
    const bool installed = loaded && QCoreApplication::installTranslator(t);
    qCInfo(wzLogUtil) << "installTranslator:" << installed;
    // Returns whether loading succeeded, not whether installing did.
    return loaded;
}

QFont fontFor(const QString &language, int fontId)
{
    QStringList candidates;
    if (language == QLatin1String("zh")) {
        if (fontId >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
            qCInfo(wzLogUtil) << "application font families:" << families;
            candidates << families;
        }
        candidates << QString::fromUtf8("思源黑体 Medium") << "Noto Sans CJK SC" << "Noto Sans SC";
    } else if (language == QLatin1String("en")) {
        candidates << "Arial" << "Liberation Sans";
    }
    // Candidates are tried in order against the installed families, ignoring case. Other
    // languages, or no match, keep the current application font.
    const QStringList installed = QFontDatabase().families();
    for (const QString &family : candidates)
        if (installed.contains(family, Qt::CaseInsensitive))
            return QFont(family);
    return QGuiApplication::font();
}

} // namespace WzTranslator
