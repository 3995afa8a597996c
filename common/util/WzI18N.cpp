/*
 * Holds the capture program's language, font and bundled font id in one function-local static
 * shared by every instance. switchLanguage reacts only to a new language: it reinstalls the
 * translator, computes and applies the font, then retranslates the QML engine when asked.
 */
#include "WzI18N.h"

#include "WzTranslator.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace {
struct SharedState {
    QString language;
    QFont font;
    int fontId = -1;
};
SharedState &state()
{
    static SharedState s;
    return s;
}
} // namespace

WzI18N::WzI18N(QObject *parent) : QObject(parent) {}

void WzI18N::setFontId(int id) { state().fontId = id; }

QString WzI18N::language() const { return state().language; }

QFont WzI18N::font() const { return state().font; }

void WzI18N::switchLanguage(const QString &language, bool isRetranslate)
{
    if (language == state().language)
        return;
    state().language = language;
    emit languageChanged(language);

    WzTranslator::install(language);

    // The font is stored before it is applied and signalled, so font() already returns it to
    // fontChanged listeners.
    state().font = WzTranslator::fontFor(language, state().fontId);
    QGuiApplication::setFont(state().font);
    emit fontChanged();

    if (isRetranslate) {
        if (QQmlEngine *engine = qmlEngine(this))
            engine->retranslate();
    }
}
