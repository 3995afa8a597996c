// Each library logs under its own category, so logging rules switch one library's output without
// touching another's: the analysis model's debug lines against the shared helpers' debug lines,
// both written by the libraries' own calls.
#include "WzAnalysisQuantifier.h"
#include "WzAnalysisUtils.h"

#include <QLoggingCategory>
#include <QtTest>

namespace {
struct Logged {
    QtMsgType type;
    QString category;
    QString text;
};
QList<Logged> g_logged;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_logged.append({type, QString::fromLatin1(context.category), text});
}

struct Shown {
    bool model = false;
    bool util = false;
};

// Under the given rules: an analysis model call and a shared helper that each log one debug line.
Shown logBoth(const QString &rules)
{
    QLoggingCategory::setFilterRules(rules);
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    WzAnalysisQuantifier().calcContent(nullptr);
    delete new WzAnalysisUtils;
    qInstallMessageHandler(previous);

    const auto has = [](const char *category, const char *text) {
        for (const Logged &l : qAsConst(g_logged)) {
            if (l.type == QtDebugMsg && l.category == QLatin1String(category) && l.text == QLatin1String(text))
                return true;
        }
        return false;
    };
    return {has("nivo.analysis.model", "calcContent, areas.count == 0"), has("nivo.util", "WzUtils created")};
}
} // namespace

class TestLoggingCategories : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void rulesSwitchOneLibrary_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("modelShown");
        QTest::addColumn<bool>("utilShown");
        QTest::newRow("no rules") << QString() << true << true;
        QTest::newRow("model debug off") << "nivo.analysis.model.debug=false" << false << true;
        QTest::newRow("util debug off") << "nivo.util.debug=false" << true << false;
        QTest::newRow("every library off but util") << "nivo.*.debug=false\nnivo.util.debug=true" << false << true;
        QTest::newRow("model info off") << "nivo.analysis.model.info=false" << true << true;
        // The libraries no longer log under the default category.
        QTest::newRow("default category off") << "default.debug=false" << true << true;
    }
    void rulesSwitchOneLibrary()
    {
        QFETCH(QString, rules);
        QFETCH(bool, modelShown);
        QFETCH(bool, utilShown);
        const Shown shown = logBoth(rules);
        QCOMPARE(shown.model, modelShown);
        QCOMPARE(shown.util, utilShown);
    }

    // New rules take effect at once on the library's category, off and on again.
    void switchedOffAndOnWhileRunning()
    {
        Shown shown = logBoth(QStringLiteral("nivo.analysis.model.debug=false"));
        QVERIFY(!shown.model);
        QVERIFY(shown.util);
        shown = logBoth(QStringLiteral("nivo.analysis.model.debug=true"));
        QVERIFY(shown.model);
        QVERIFY(shown.util);
    }
};

QTEST_GUILESS_MAIN(TestLoggingCategories)
#include "tst_logging_categories.moc"
