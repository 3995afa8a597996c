// Scene files: the shipped scenes load with consistent ground truth, and broken files are refused
// with an error that names the field.
#include "SimScene.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// QtTest runs each private slot as one test case, and it runs brokenScenesAreRefused once for
// every row that brokenScenesAreRefused_data adds.
class TestSimScene : public QObject {
    Q_OBJECT
private slots:
    void builtinScenesLoadWithGroundTruth();
    void brokenScenesAreRefused_data();
    void brokenScenesAreRefused();
    void missingFileIsNamed();
};

void TestSimScene::builtinScenesLoadWithGroundTruth()
{
    // The list is compared in exact order, so adding, renaming or reordering a built-in scene
    // means updating the expected list below.
    const QStringList ids = SimScene::builtinIds();
    QCOMPARE(ids, QStringList({"chemi_blot", "dna_gel", "dna_gel_hard", "fluor_3colour", "protein_gel", "western_blot"}));
    for (const QString &id : ids) {
        SimScene scene;
        QString error;
        // Passing the error string lets a failed load print its own message as the failure text.
        QVERIFY2(SimScene::loadBuiltin(id, &scene, &error), qPrintable(error));
        QCOMPARE(scene.id, id);
        int ladders = 0;
        for (const SimLane &lane : scene.lanes) {
            // Every lane in every shipped scene must carry at least one band, ladder or not.
            QVERIFY(!lane.bands.empty());
            // Only ladder bands are required to carry a positive weight; weights in other lanes go
            // unchecked.
            if (lane.ladder) {
                ++ladders;
                for (const SimBand &b : lane.bands)
                    QVERIFY(b.weight > 0);
            }
            for (const SimBand &b : lane.bands) {
                QVERIFY(b.integral > 0);
                // Bands may stick out of their lane by at most half a unit on each side, so a lane
                // at x 100 lets a band start no earlier than 99.5.
                QVERIFY(b.rect.x >= lane.rect.x - 0.5 && b.rect.right() <= lane.rect.right() + 0.5);
                QVERIFY(b.rect.y >= lane.rect.y - 0.5 && b.rect.bottom() <= lane.rect.bottom() + 0.5);
            }
        }
        // Each scene needs at least one ladder lane; the scene id is the failure text, so the
        // message names the scene that broke the rule.
        QVERIFY2(ladders >= 1, qPrintable(id));
    }
    SimScene fluor;
    // A null error pointer is accepted; these two loads only check channel layout, not error text.
    QVERIFY(SimScene::loadBuiltin("fluor_3colour", &fluor, nullptr));
    QCOMPARE(int(fluor.channels.size()), 3);
    SimScene chemi;
    QVERIFY(SimScene::loadBuiltin("chemi_blot", &chemi, nullptr));
    // channelIndex is treated as found when it returns zero or more, so the chemi scene must name
    // both an ecl and a prestained channel.
    QVERIFY(chemi.channelIndex("ecl") >= 0 && chemi.channelIndex("prestained") >= 0);
}

using Edit = std::function<void(QJsonObject &)>;
// Registering the std::function type lets it serve as a QTest data column, so each row can carry
// its own edit.
Q_DECLARE_METATYPE(Edit)

namespace {
// Returns a copy of the lane, because Qt's JSON types are values; changes to it reach the root
// only through setLane.
QJsonObject lane(const QJsonObject &root, int i) { return root["lanes"].toArray()[i].toObject(); }
// The changed lane has to be written back at each level (into the array, then the array into the
// root), or the root keeps its old lane.
void setLane(QJsonObject &root, int i, const QJsonObject &l)
{
    QJsonArray lanes = root["lanes"].toArray();
    lanes[i] = l;
    root["lanes"] = lanes;
}
void editBand(QJsonObject &root, int laneIndex, int bandIndex, const QString &key, const QJsonValue &value)
{
    QJsonObject l = lane(root, laneIndex);
    QJsonArray bands = l["bands"].toArray();
    QJsonObject b = bands[bandIndex].toObject();
    // An undefined value removes the key instead of setting it, which lets a row test a missing
    // field.
    if (value.isUndefined())
        b.remove(key);
    else
        b[key] = value;
    bands[bandIndex] = b;
    l["bands"] = bands;
    setLane(root, laneIndex, l);
}
} // namespace

void TestSimScene::brokenScenesAreRefused_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");
    // The expected text is matched as a substring of the error, so each row pins the field path
    // and the start of the message, not the whole wording.
    QTest::newRow("missing name") << Edit([](QJsonObject &r) { r.remove("name"); }) << "name: missing";
    QTest::newRow("bad unit") << Edit([](QJsonObject &r) { r["weightUnit"] = "g"; }) << "weightUnit";
    QTest::newRow("sample past sensor") << Edit([](QJsonObject &r) {
        QJsonObject s = r["sample"].toObject();
        s["width"] = 2600;
        r["sample"] = s;
    }) << "sample: reaches past the sensor";
    QTest::newRow("unknown kind") << Edit([](QJsonObject &r) {
        QJsonArray c = r["channels"].toArray();
        QJsonObject ch = c[0].toObject();
        ch["kind"] = "glowing";
        c[0] = ch;
        r["channels"] = c;
    }) << "channels[0].kind";
    QTest::newRow("unknown light") << Edit([](QJsonObject &r) {
        QJsonArray c = r["channels"].toArray();
        QJsonObject ch = c[0].toObject();
        QJsonObject e = ch["excitation"].toObject();
        e["laser"] = 1.0;
        ch["excitation"] = e;
        c[0] = ch;
        r["channels"] = c;
    }) << "channels[0].excitation.laser: is not a light name";
    QTest::newRow("lane outside sample") << Edit([](QJsonObject &r) {
        QJsonObject l = lane(r, 1);
        // Moving lane 1 to x 10 places it outside the sample area that dna_gel.json declares, so
        // the row depends on that file's sample position.
        l["x"] = 10;
        setLane(r, 1, l);
    }) << "lanes[1]: lies outside the sample";
    QTest::newRow("band outside lane") << Edit([](QJsonObject &r) { editBand(r, 2, 0, "x", 1000); })
                                       << "lanes[2].bands[0]: lies outside its lane";
    QTest::newRow("negative integral") << Edit([](QJsonObject &r) { editBand(r, 2, 0, "integral", -5); })
                                       << "lanes[2].bands[0].integral: must lie between";
    QTest::newRow("integral not a number") << Edit([](QJsonObject &r) { editBand(r, 2, 0, "integral", "lots"); })
                                           << "lanes[2].bands[0].integral: must be a number";
    // The row assumes lane 0 of dna_gel is a ladder with at least four bands, since a ladder band
    // without a weight is what must be refused.
    QTest::newRow("ladder without weight") << Edit([](QJsonObject &r) { editBand(r, 0, 3, "weight", QJsonValue::Undefined); })
                                           << "lanes[0].bands[3].weight: missing";
    // A weight of 20000 on band 3 breaks the required order of weights along the ladder.
    QTest::newRow("ladder out of order") << Edit([](QJsonObject &r) { editBand(r, 0, 3, "weight", 20000); })
                                         << "lanes[0].bands[3]: ladder bands must run";
    QTest::newRow("full well past the converter") << Edit([](QJsonObject &r) { r["fullWell"] = 70000; })
                                                  << "fullWell: must lie between";
    QTest::newRow("smear share of 1") << Edit([](QJsonObject &r) {
        QJsonObject l = lane(r, 1);
        // A smear of exactly 1 is refused, so the upper bound excludes 1.
        l["smear"] = 1;
        setLane(r, 1, l);
    }) << "lanes[1].smear: must lie between";
    QTest::newRow("wells not an object") << Edit([](QJsonObject &r) { r["wells"] = 3; }) << "wells: must be an object";
    QTest::newRow("turned too far") << Edit([](QJsonObject &r) { r["rotation"] = 45; }) << "rotation: must lie between";
    QTest::newRow("no lanes") << Edit([](QJsonObject &r) { r["lanes"] = QJsonArray(); }) << "lanes: must list";
}

void TestSimScene::brokenScenesAreRefused()
{
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    // Every row starts from the same shipped scene, so the edit applied is the only fault in the
    // document.
    QFile file(":/sim/scenes/dna_gel.json");
    // The call must come before the open below, or the resource path cannot be found.
    SimScene::builtinIds(); // registers the resources
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    edit(root);
    SimScene scene;
    // Setting a name before parsing lets the last check prove that a refused parse leaves the
    // output scene unchanged.
    scene.name = "untouched";
    QString error;
    // The scene name given to parse becomes the error prefix, so "broken" yields messages that
    // begin "scene broken: ".
    QVERIFY(!SimScene::parse(QJsonDocument(root).toJson(), "broken", &scene, &error));
    QVERIFY2(error.startsWith("scene broken: ") && error.contains(expected), qPrintable(error));
    QCOMPARE(scene.name, QString("untouched"));
}

void TestSimScene::missingFileIsNamed()
{
    QTemporaryDir dir;
    SimScene scene;
    QString error;
    // The temporary directory is new and empty, so this path cannot exist and the load must fail
    // on the missing file.
    const QString path = dir.filePath("nothing.json");
    QVERIFY(!SimScene::loadNamed(path, &scene, &error));
    QVERIFY2(error.contains(path), qPrintable(error));

    QFile bad(dir.filePath("bad.json"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Truncated JSON exercises the parse failure rather than the missing-file failure.
    bad.write("{ \"name\": ");
    bad.close();
    QVERIFY(!SimScene::load(bad.fileName(), &scene, &error));
    QVERIFY2(error.contains("not valid JSON"), qPrintable(error));
}

// The GUI-less main uses a core application, so the test needs no display.
QTEST_GUILESS_MAIN(TestSimScene)
#include "tst_sim_scene.moc"
