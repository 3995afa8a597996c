/*
 * Provides the analysis program's QML utilities. Duration texts go to WzTimeText with fixed,
 * untranslated Chinese units. Path, clipboard, event and sleep calls go to a temporary WzUtils or
 * its static helper. Name and version come from the analysis identity constants.
 */
#include "WzAnalysisUtils.h"

#include "WzIdentity.h"
#include "WzLogUtil.h"
#include "WzTimeText.h"
#include "WzUtils.h"

#include <QDebug>

WzAnalysisUtils::WzAnalysisUtils(QObject *parent) : QObject(parent) { qCDebug(wzLogUtil) << "WzUtils created"; }

WzAnalysisUtils::~WzAnalysisUtils() { qCDebug(wzLogUtil) << "~WzUtils"; }

// For example, 3725400 ms as text without milliseconds is 3725 s with a 400 ms remainder below the
// rounding mark, so it reads "62分5秒400毫秒".
QString WzAnalysisUtils::getTimeStr(int ms, bool isShowMs, bool isText)
{
    // Minutes are counted in total here too: a duration over one hour keeps its hours.
    if (isText)
        return WzTimeText::format(ms, isShowMs, WzTimeText::Form::Text,
                                  {QString::fromUtf8("分"), QString::fromUtf8("秒"), QString::fromUtf8("毫秒")});
    // In clock form the same 3725400 ms reads "62:05", and "62:05.400" with milliseconds.
    return WzTimeText::format(ms, isShowMs, WzTimeText::Form::Clock, {});
}

QString WzAnalysisUtils::getTimeStr(int ms, bool isShowMs) { return getTimeStr(ms, isShowMs, false); }

void WzAnalysisUtils::processEvents() { WzUtils().processEvents(); }

void WzAnalysisUtils::copyToClipboard(const QString &text) { WzUtils().copyToClipboard(text); }

bool WzAnalysisUtils::validatePath(const QString &path) { return WzUtils().validatePath(path); }

QString WzAnalysisUtils::toLocalPath(const QString &path) { return WzUtils().toLocalPath(path); }

QString WzAnalysisUtils::toLocalFile(const QString &fileName) { return WzUtils().toLocalFile(fileName); }

QString WzAnalysisUtils::appName() { return QString::fromLatin1(WzIdentity::kAnalysisAppName); }

QString WzAnalysisUtils::appVersion() { return QString::fromLatin1(WzIdentity::kAnalysisVersion); }

void WzAnalysisUtils::sleep(int ms) { WzUtils::sleepProcessingEvents(ms); }
