// The advanced capture settings file: defaults on first read, round trips, partial and
// hand-edited files, partial saves.
#include "PersistenceTestSupport.h"
#include "WzDatabaseService.h"

#include <QSettings>

#include <cmath>

// Each test slot gets a fresh temporary data home and a new WzDatabaseService from init. Every
// test therefore starts with no AdvSet.ini in the capture folder.
class TestAdminSettings : public QObject {
    Q_OBJECT

private:
    // Temporary data home whose capture folder holds AdvSet.ini. cleanup drops it after m_db, so
    // the service never outlives its folder.
    std::unique_ptr<TempDataHome> m_home;
    // The service under test. init creates it after m_home, so it works in that temporary home.
    std::unique_ptr<WzDatabaseService> m_db;

    // Full path of the INI file the service reads and writes. Both the direct file helpers below
    // and the assertions rely on this exact location.
    QString advSetPath() const { return m_home->captureFolder() + QStringLiteral("/AdvSet.ini"); }
    // Replaces the whole file with raw bytes to imitate an older or hand-edited file. The folder
    // is made first because nothing may have created it yet in a fresh home.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(m_home->captureFolder());
        QFile file(advSetPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Reads one "group/key" straight from the file through its own QSettings, bypassing the
    // service, so a test sees what actually reached disk; an absent key gives an invalid QVariant.
    QVariant stored(const QString &key) { return QSettings(advSetPath(), QSettings::IniFormat).value(key); }

    // Builds the five fields every capture mode group carries, in the form the service accepts and
    // returns.
    static QVariantMap mode(int light, int filter, int aperture, int binning, int exposureMs)
    {
        return {{"light", light}, {"filter", filter}, {"aperture", aperture}, {"binning", binning},
                {"exposureMs", exposureMs}};
    }
    // The wavelength is a QVariant so expectations can hold numbers, as passed to a save, or
    // texts, as read back from the file.
    static QVariantMap filter(const QString &color, const QVariant &wavelength)
    {
        return {{"color", color}, {"wavelength", wavelength}};
    }
    // The defaults as they read back from the file: wavelengths become texts.
    static QVariantMap defaultsAsRead()
    {
        QVariantMap params = expectedDefaults();
        QVariantList filters;
        for (const QVariant &entry : params.value("filters").toList()) {
            QVariantMap map = entry.toMap();
            // For example, wavelength 690 becomes "690" and 0 becomes "0"; colour and all other
            // settings stay as expectedDefaults gives them.
            map["wavelength"] = map.value("wavelength").toString();
            filters.append(map);
        }
        params["filters"] = filters;
        return params;
    }
    static QVariantMap expectedDefaults()
    {
        // chemi is the only mode with its own previewExposureMs; the fluorescence modes share the
        // top-level fluorPreviewExposureMs of 10.
        QVariantMap chemi = mode(1, 0, 6, 3, 5000);
        chemi.insert("previewExposureMs", 10);
        QVariantMap params{
            {"chemi", chemi}, {"rna", mode(4, 3, 6, 1, 50)}, {"protein", mode(3, 0, 0, 0, 1)},
            {"red", mode(5, 1, 6, 3, 10)}, {"green", mode(6, 2, 6, 3, 10)}, {"blue", mode(7, 4, 6, 3, 10)},
            {"fluorPreviewExposureMs", 10},
            {"filters", QVariantList{filter("#666666", 0), filter("#ff0000", 690), filter("#00ff00", 530),
                                     filter("#f4ccb0", 590), filter("#11b9ff", 470), filter("#666666", 0),
                                     filter("#666666", 0), filter("#666666", 0)}},
            {"layerPWMCount", QVariantList{0, 0, 0, 0, 0, 0, 0, 0}},
        };
        // All nine flags default to false.
        for (const char *name : {"binningVisible", "grayAccumulateAddExposure", "repeatSetFilter", "pvcamSlowPreview",
                                  "isFilterWheel8", "customFilterWheel", "bluePenetrateAlone", "hideUvPenetrate",
                                  "hideUvPenetrateForce"})
            params.insert(name, false);
        return params;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        QVERIFY(m_home->isValid());
        m_db = std::make_unique<WzDatabaseService>();
    }
    void cleanup()
    {
        // The service is released before the temporary home is removed, so it is gone before its
        // folder disappears.
        m_db.reset();
        m_home.reset();
    }

    void firstReadWritesTheDefaults()
    {
        // The first read starts from a missing file and must both return the defaults and create
        // the file.
        QVERIFY(!QFileInfo::exists(advSetPath()));
        // This first result still holds numeric wavelengths, exactly as expectedDefaults builds
        // them.
        QCOMPARE(m_db->readAdminSetting(), expectedDefaults());
        QVERIFY(QFileInfo::exists(advSetPath()));
        QCOMPARE(stored("chemi/previewExposureMs").toInt(), 10);
        // The eight PWM counts are stored as one comma-joined text, not as an INI list.
        QCOMPARE(stored("common/layerPWMCount").toString(), QStringLiteral("0,0,0,0,0,0,0,0"));
        // From now on the file exists, so both read paths return what it holds, with wavelengths
        // as text.
        QCOMPARE(m_db->readAdminSetting(), defaultsAsRead());
        QCOMPARE(m_db->readAdminSettingFromDisk(), defaultsAsRead());
    }

    // Green and blue get values that differ from each other and from the defaults. A save that
    // mixed up their groups would then fail the per-group checks.
    void roundTripKeepsEachModeApart()
    {
        QVariantMap params = expectedDefaults();
        params["green"] = mode(6, 2, 5, 2, 20);
        params["blue"] = mode(7, 4, 4, 1, 40);
        params["isFilterWheel8"] = true;
        params["fluorPreviewExposureMs"] = 25;
        // A three-entry list is stored as "5,0,12" and read back with three entries; it is not
        // padded to eight.
        params["layerPWMCount"] = QVariantList{5, 0, 12};
        QVERIFY(m_db->saveAdminSetting(params));
        QCOMPARE(stored("blue/exposureMs").toInt(), 40);
        QCOMPARE(stored("green/exposureMs").toInt(), 20);
        QCOMPARE(stored("common/layerPWMCount").toString(), QStringLiteral("5,0,12"));

        const QVariantMap read = m_db->readAdminSetting();
        // Only chosen keys are compared, because the filters come back with text wavelengths and
        // would not equal params.
        QCOMPARE(read.value("green").toMap(), params.value("green").toMap());
        QCOMPARE(read.value("blue").toMap(), params.value("blue").toMap());
        QCOMPARE(read.value("isFilterWheel8").toBool(), true);
        QCOMPARE(read.value("fluorPreviewExposureMs").toInt(), 25);
        QCOMPARE(read.value("layerPWMCount").toList(), QVariantList({5, 0, 12}));
    }

    // Starts from saved defaults so every filter index 0 to 7 has a known value before the partial
    // saves.
    void filterListIsCappedAndPartialListsKeepTheRest()
    {
        QVERIFY(m_db->saveAdminSettingToDisk(expectedDefaults()));
        QVariantList ten;
        for (int i = 0; i < 10; ++i)
            ten.append(filter(QStringLiteral("#0000%1").arg(i, 2, 10, QLatin1Char('0')), 400 + i));
        // Of ten filters, only indexes 0 to 7 are written: color7 is present, while color8 and
        // wavelength9 stay absent.
        QVERIFY(m_db->saveAdminSettingToDisk({{"filters", ten}}));
        QCOMPARE(stored("filters/color7").toString(), QStringLiteral("#000007"));
        QVERIFY(!stored("filters/color8").isValid());
        QVERIFY(!stored("filters/wavelength9").isValid());

        // A three-entry list replaces indexes 0 to 2 only. Indexes 3 to 7 keep the values of the
        // ten-entry save, and the read still gives eight filters.
        QVERIFY(m_db->saveAdminSettingToDisk(
            {{"filters", QVariantList{filter("#aa0000", 1), filter("#bb0000", 2), filter("#cc0000", 3)}}}));
        const QVariantList filters = m_db->readAdminSettingFromDisk().value("filters").toList();
        QCOMPARE(filters.size(), 8);
        QCOMPARE(filters.at(2).toMap(), filter("#cc0000", "3"));
        QCOMPARE(filters.at(3).toMap(), filter("#000003", "403"));
        QCOMPARE(filters.at(7).toMap(), filter("#000007", "407"));
    }

    // Saving a map that lacks some settings (or holds unreadable values) changes only what it holds.
    void partialSaveKeepsTheFileValues()
    {
        // Non-default values are written first so the test can tell "kept from the file" apart
        // from "reset to default".
        QVariantMap params = expectedDefaults();
        params["fluorPreviewExposureMs"] = 33;
        params["layerPWMCount"] = QVariantList{1, 2, 3, 4, 5, 6, 7, 8};
        QVERIFY(m_db->saveAdminSettingToDisk(params));

        // exposureMs 9000 is valid and replaces the stored value. light "bright", the empty PWM
        // list and hideUvPenetrate "maybe" cannot be used, so the file keeps 1, the eight counts
        // and false. binningVisible true is written.
        QVariantMap partial{{"chemi", QVariantMap{{"exposureMs", 9000}, {"light", "bright"}}},
                            {"layerPWMCount", QVariantList()},
                            {"hideUvPenetrate", "maybe"},
                            {"binningVisible", true}};
        QVERIFY(m_db->saveAdminSettingToDisk(partial));
        const QVariantMap read = m_db->readAdminSetting();
        QCOMPARE(read.value("chemi").toMap().value("exposureMs").toInt(), 9000);
        QCOMPARE(read.value("chemi").toMap().value("light").toInt(), 1);
        // previewExposureMs is absent from the partial chemi map and keeps its stored 10.
        QCOMPARE(read.value("chemi").toMap().value("previewExposureMs").toInt(), 10);
        QCOMPARE(read.value("fluorPreviewExposureMs").toInt(), 33);
        QCOMPARE(read.value("layerPWMCount").toList(), QVariantList({1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(read.value("binningVisible").toBool(), true);
        QCOMPARE(read.value("hideUvPenetrate").toBool(), false);
        // A group the partial map never names is left exactly as saved.
        QCOMPARE(read.value("rna").toMap(), mode(4, 3, 6, 1, 50));
    }

    // An older or hand-edited file: what it lacks or cannot be read takes the built-in default.
    void missingAndMistypedKeysTakeTheirDefaults()
    {
        // The file has chemi with a valid exposureMs and a non-numeric light; common with a real
        // boolean, the text "yes" and a PWM list with an empty middle item; and only color1 among
        // the filters.
        writeFile("[chemi]\nexposureMs=1234\nlight=abc\n"
                  "[common]\nisFilterWheel8=true\ncustomFilterWheel=yes\nlayerPWMCount=10,,30\n"
                  "[filters]\ncolor1=#123456\n");
        const QVariantMap read = m_db->readAdminSetting();
        // Only exposureMs comes from the file; light falls back to its default 1 because "abc" is
        // not a number.
        QVariantMap chemi = mode(1, 0, 6, 3, 1234);
        chemi.insert("previewExposureMs", 10);
        QCOMPARE(read.value("chemi").toMap(), chemi);
        QCOMPARE(read.value("protein").toMap(), mode(3, 0, 0, 0, 1));
        QCOMPARE(read.value("isFilterWheel8").toBool(), true);
        // "yes" is not read as true here, so the flag keeps its default false.
        QCOMPARE(read.value("customFilterWheel").toBool(), false);
        QCOMPARE(read.value("fluorPreviewExposureMs").toInt(), 10);
        // "10,,30" reads as 10, 0, 30: the empty item becomes 0 and the list keeps its three
        // entries.
        QCOMPARE(read.value("layerPWMCount").toList(), QVariantList({10, 0, 30}));
        const QVariantList filters = read.value("filters").toList();
        // Index 1 takes its colour from the file but its wavelength from the default; index 4,
        // absent from the file, is fully default.
        QCOMPARE(filters.at(1).toMap(), filter("#123456", "690"));
        QCOMPARE(filters.at(4).toMap(), filter("#11b9ff", "470"));

        // Without a common group the PWM counts fall back to eight zeros.
        writeFile("[chemi]\nexposureMs=1\n");
        QCOMPARE(m_db->readAdminSetting().value("layerPWMCount").toList(), QVariantList({0, 0, 0, 0, 0, 0, 0, 0}));
    }

    // An emptied wavelength field arrives as NaN, a colour field may hold anything typed:
    // neither reaches the file, which keeps its previous values.
    void invalidFilterValuesKeepTheFileValues_data()
    {
        // Each row gives one colour and one wavelength for filter index 1, plus the colour that
        // must then be in the file. The wavelength must stay 690 in every row.
        QTest::addColumn<QVariant>("color");
        QTest::addColumn<QVariant>("wavelength");
        QTest::addColumn<QString>("storedColor");
        // With a valid colour and a non-finite wavelength, the colour is written while the
        // wavelength is refused.
        QTest::newRow("nan wavelength") << QVariant("#123456") << QVariant(std::nan("")) << "#123456";
        QTest::newRow("infinite wavelength") << QVariant("#123456") << QVariant(HUGE_VAL) << "#123456";
        // A colour name such as "red" is not accepted, so the default "#ff0000" of index 1 stays.
        QTest::newRow("empty wavelength, named colour") << QVariant("red") << QVariant("") << "#ff0000";
        // Seven hex digits, no leading hash and a non-hex digit are each refused, and so are 2001,
        // -5 and 550.5 as wavelengths.
        QTest::newRow("too long, too far") << QVariant("#1234567") << QVariant(2001) << "#ff0000";
        QTest::newRow("no hash, negative") << QVariant("123456") << QVariant(-5) << "#ff0000";
        QTest::newRow("not hex, fraction") << QVariant("#12345g") << QVariant(550.5) << "#ff0000";
    }
    void invalidFilterValuesKeepTheFileValues()
    {
        QFETCH(QVariant, color);
        QFETCH(QVariant, wavelength);
        QFETCH(QString, storedColor);
        // Saving the defaults first puts "#ff0000" and 690 at index 1, the values the refused
        // inputs must leave in place.
        QVERIFY(m_db->saveAdminSettingToDisk(expectedDefaults()));
        // The empty map in slot 0 puts the tested entry at index 1 of the list.
        QVERIFY(m_db->saveAdminSettingToDisk({{"filters", QVariantList{QVariantMap(), QVariantMap{{"color", color}, {"wavelength", wavelength}}}}}));
        QCOMPARE(stored("filters/color1").toString(), storedColor);
        QCOMPARE(stored("filters/wavelength1").toString(), QStringLiteral("690"));
    }

    // A NaN is refused by the single-value save, which returns false and logs the warning named in
    // the next line. The 777 saved before stays in the file.
    void nonFiniteSingleValueIsRefused()
    {
        QVERIFY(m_db->saveValueToDisk("chemi/exposureMs", 777));
        // ignoreMessage must be registered before the call that logs, or the test fails on an
        // unexpected warning.
        QTest::ignoreMessage(QtWarningMsg, "Advanced capture setting not saved: not a finite number: chemi/exposureMs");
        QVERIFY(!m_db->saveValueToDisk("chemi/exposureMs", std::nan("")));
        QCOMPARE(m_db->readValueFromDisk("chemi/exposureMs").toInt(), 777);
    }

    void singleValues()
    {
        QVERIFY(m_db->saveValueToDisk("chemi/exposureMs", 777));
        // The PWM counts go in as raw text, and the full read later parses that text into the list
        // 4, 5, 6.
        QVERIFY(m_db->saveValueToDisk("common/layerPWMCount", "4,5,6"));
        QCOMPARE(m_db->readValueFromDisk("chemi/exposureMs").toInt(), 777);
        QCOMPARE(m_db->readValueFromDisk("common/layerPWMCount").toString(), QStringLiteral("4,5,6"));
        // A missing key reads as an invalid QVariant, or as the default passed in, here 12.
        QVERIFY(!m_db->readValueFromDisk("chemi/none").isValid());
        QCOMPARE(m_db->readValueFromDisk("chemi/none", 12).toInt(), 12);

        // The file now exists, so the full read takes these and defaults for the rest.
        const QVariantMap read = m_db->readAdminSetting();
        QCOMPARE(read.value("chemi").toMap().value("exposureMs").toInt(), 777);
        QCOMPARE(read.value("layerPWMCount").toList(), QVariantList({4, 5, 6}));
        QCOMPARE(read.value("rna").toMap(), mode(4, 3, 6, 1, 50));
    }
};

// The tests run with a non-GUI application object.
QTEST_GUILESS_MAIN(TestAdminSettings)
#include "tst_admin_settings.moc"
