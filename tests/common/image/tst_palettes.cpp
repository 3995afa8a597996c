// Pseudo-colour palettes: the built-in list against its anchor tables, user palette files, lookup
// by name, and the colour bar item.
#include "WzPalettes.h"
#include "WzPseudoColor.h"

#include <QBuffer>
#include <QImage>
#include <QJSEngine>
#include <QJsonArray>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

using Anchors = std::map<int, std::array<int, 3>>;

// The anchor entries each built-in palette must pass through.
const std::vector<std::pair<QString, Anchors>> &anchorTable()
{
    // For each built-in palette in list order, the indexes its entries must hit exactly. Between
    // two neighbouring anchors, entries must lie within 1 of the straight line joining them.
    static const std::vector<std::pair<QString, Anchors>> table = {
        {"Coomassie", {{0, {254, 254, 254}}, {254, {0, 118, 250}}, {255, {0, 118, 250}}}},
        {"EtBr", {{0, {0, 0, 0}}, {5, {5, 0, 0}}, {18, {24, 3, 0}}, {178, {253, 39, 9}}, {179, {255, 40, 10}},
                  {253, {255, 124, 60}}, {255, {255, 126, 62}}}},
        {"False Color", {{0, {69, 95, 158}}, {1, {69, 95, 158}}, {2, {79, 94, 154}}, {3, {84, 94, 152}},
                         {33, {240, 80, 96}}, {68, {16, 96, 64}}, {94, {112, 240, 108}}, {122, {16, 80, 32}},
                         {152, {112, 160, 240}}, {186, {96, 0, 0}}, {254, {208, 96, 0}}, {255, {208, 96, 0}}}},
        {"Flamingo", {{0, {0, 0, 0}}, {4, {2, 2, 0}}, {253, {197, 197, 0}}, {255, {199, 199, 0}}}},
        {"Gold-Silver", {{0, {173, 181, 175}}, {3, {176, 184, 178}}, {4, {178, 185, 180}}, {46, {255, 255, 255}},
                         {92, {0, 0, 0}}, {128, {124, 147, 201}}, {192, {255, 209, 86}}, {194, {254, 211, 80}},
                         {205, {252, 226, 53}}, {217, {255, 201, 73}}, {230, {0, 0, 0}}, {253, {166, 168, 225}},
                         {254, {180, 183, 245}}, {255, {180, 183, 245}}}},
        {"Pseudo", {{0, {251, 0, 255}}, {1, {251, 0, 255}}, {3, {241, 0, 255}}, {76, {0, 0, 255}},
                    {127, {0, 255, 255}}, {165, {0, 255, 0}}, {166, {6, 254, 0}}, {203, {240, 230, 0}},
                    {254, {255, 0, 0}}, {255, {255, 0, 0}}}},
        {"Silver", {{0, {229, 228, 227}}, {1, {229, 228, 227}}, {4, {225, 222, 218}}, {5, {224, 220, 216}},
                    {101, {140, 70, 0}}, {104, {137, 68, 0}}, {254, {33, 0, 0}}, {255, {33, 0, 0}}}},
        {"Spectrum", {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {64, {0, 0, 255}}, {128, {0, 255, 255}}, {192, {255, 255, 0}},
                      {253, {255, 11, 0}}, {254, {255, 3, 0}}, {255, {255, 3, 0}}}},
        {"Stain Free", {{0, {0, 0, 1}}, {255, {0, 200, 255}}}},
        {"SYBR Gree", {{0, {0, 0, 0}}, {43, {0, 42, 2}}, {255, {0, 254, 17}}}},
        {"SYPRO Ruby", {{0, {0, 0, 0}}, {6, {3, 0, 0}}, {70, {48, 3, 0}}, {192, {133, 11, 0}}, {253, {214, 77, 0}},
                        {255, {216, 79, 0}}}},
    };
    // The table is a function-local static, built on first use and shared by both tests.
    return table;
}

// A missing entry or component reads as -1, so a short list fails the comparison instead of
// matching 0.
std::array<int, 3> rgbAt(const QJsonObject &palette, int i)
{
    const QJsonObject e = palette.value(QStringLiteral("rgbList")).toArray().at(i).toObject();
    return {e.value(QStringLiteral("R")).toInt(-1), e.value(QStringLiteral("G")).toInt(-1),
            e.value(QStringLiteral("B")).toInt(-1)};
}

// Feeds the text to parsePaletteFile from memory through a read-only QBuffer.
QJsonObject parse(const QByteArray &text)
{
    QBuffer device;
    device.setData(text);
    device.open(QIODevice::ReadOnly);
    return WzPalettes::parsePaletteFile(device);
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Succeeds only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Deterministic test entries, each component kept in 0..255 by the modulo; colours(10, 1) starts
// with R 1, G 3, B 0.
QVariantList colours(int n, int seed)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << QVariantMap{{"R", (seed + i * 40) % 256}, {"G", (seed * 3 + i) % 256}, {"B", (i * 7) % 256}};
    return list;
}

QRgb rgbOf(const QVariant &entry)
{
    const QVariantMap m = entry.toMap();
    return qRgb(m.value("R").toInt(), m.value("G").toInt(), m.value("B").toInt());
}

} // namespace

class TestPalettes : public QObject {
    Q_OBJECT
private slots:
    void builtInListWithoutFolder();
    void builtInPalettesFollowTheirAnchors();
    void userPaletteFiles_data();
    void userPaletteFiles();
    void userFolderAndLookupByName();
    void colourBarHorizontal();
    void colourBarVerticalAndTurned();
    void colourBarTakesScriptArraysAndPaints();
};

// With no palette folder, the list holds only the 12 built-ins: Gray first, then the 11 anchored
// palettes, each with 256 entries.
void TestPalettes::builtInListWithoutFolder()
{
    const QJsonArray list = WzPalettes::scanPalettePath(QStringLiteral("/nonexistent/palette"));
    QCOMPARE(list.size(), 12);
    QStringList names;
    for (const QJsonValue &p : list) {
        names << p.toObject().value(QStringLiteral("name")).toString();
        QCOMPARE(p.toObject().value(QStringLiteral("rgbList")).toArray().size(), 256);
    }
    QCOMPARE(names, QStringList({"Gray", "Coomassie", "EtBr", "False Color", "Flamingo", "Gold-Silver", "Pseudo",
                                 "Silver", "Spectrum", "Stain Free", "SYBR Gree", "SYPRO Ruby"}));
    const QJsonObject gray = list.first().toObject();
    // The Gray ramp runs from white at index 0 to black at 255, so entry i is 255 - i.
    for (int i : {0, 1, 128, 255})
        QCOMPARE(rgbAt(gray, i), (std::array<int, 3>{255 - i, 255 - i, 255 - i}));
}

void TestPalettes::builtInPalettesFollowTheirAnchors()
{
    // builtInPalettes leaves out Gray: its count equals the anchor table's, and its order matches
    // it.
    const QJsonArray palettes = WzPalettes::builtInPalettes();
    QCOMPARE(palettes.size(), int(anchorTable().size()));
    for (size_t p = 0; p < anchorTable().size(); ++p) {
        const auto &[name, anchors] = anchorTable()[p];
        const QJsonObject palette = palettes.at(int(p)).toObject();
        QCOMPARE(palette.value(QStringLiteral("name")).toString(), name);
        // For each pair of neighbouring anchors, t runs from 0 at the lower index to 1 at the
        // upper one. The tolerance of 1 absorbs rounding.
        for (auto hi = std::next(anchors.begin()); hi != anchors.end(); ++hi) {
            const auto lo = std::prev(hi);
            for (int i = lo->first; i <= hi->first; ++i) {
                const double t = double(i - lo->first) / (hi->first - lo->first);
                const auto actual = rgbAt(palette, i);
                for (int k = 0; k < 3; ++k) {
                    const double line = lo->second[k] + (hi->second[k] - lo->second[k]) * t;
                    QVERIFY2(std::abs(actual[k] - line) <= 1.0,
                             qPrintable(QStringLiteral("%1[%2].%3 = %4, line %5").arg(name).arg(i).arg(k).arg(actual[k]).arg(line)));
                }
            }
        }
        for (const auto &[index, rgb] : anchors)
            QCOMPARE(rgbAt(palette, index), rgb);
    }
}

// The first line is the name. Each following line with exactly three single-space-separated fields
// becomes an entry, and every other line is skipped. Values are clamped to 0..255, and text reads
// as 0. An empty name or no entries gives an empty object.
void TestPalettes::userPaletteFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("entries"); // R, G, B triples flattened
    QTest::newRow("double space line skipped") << QByteArray("Mine\n255 0 0\n0  255 0\n0 0 255\n") << "Mine"
                                               << QVariantList{255, 0, 0, 0, 0, 255};
    QTest::newRow("CRLF lines") << QByteArray("Mine\r\n255 0 0\r\n0  255 0\r\n0 0 255\r\n") << "Mine"
                                << QVariantList{255, 0, 0, 0, 0, 255};
    QTest::newRow("values clamped, text is 0") << QByteArray("Clamp\n300 -5 abc\n") << "Clamp"
                                               << QVariantList{255, 0, 0};
    QTest::newRow("other lines skipped") << QByteArray("Name with spaces\n1 2\n1 2 3 4\n\n7 8 9") << "Name with spaces"
                                         << QVariantList{7, 8, 9};
    QTest::newRow("Chinese name") << QString::fromUtf8("凝胶 红\n1 2 3\n").toUtf8() << QString::fromUtf8("凝胶 红")
                                  << QVariantList{1, 2, 3};
    QTest::newRow("empty name") << QByteArray("\n1 2 3\n") << "" << QVariantList{};
    QTest::newRow("no entries") << QByteArray("Nothing\n1 2\n") << "" << QVariantList{};
}

void TestPalettes::userPaletteFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(QVariantList, entries);
    const QJsonObject palette = parse(text);
    // Rows with an empty expected name are those where parsing must yield an empty object.
    if (name.isEmpty()) {
        QVERIFY(palette.isEmpty());
        return;
    }
    QCOMPARE(palette.value(QStringLiteral("name")).toString(), name);
    const QJsonArray list = palette.value(QStringLiteral("rgbList")).toArray();
    QCOMPARE(list.size() * 3, entries.size());
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(rgbAt(palette, i), (std::array<int, 3>{entries[3 * i].toInt(), entries[3 * i + 1].toInt(),
                                                        entries[3 * i + 2].toInt()}));
}

void TestPalettes::userFolderAndLookupByName()
{
    QTemporaryDir dir;
    // Only regular files ending in .nvpal with a name and entries are added. The empty file, the
    // .txt file and the folder named .nvpal are skipped, leaving 12 + 2 = 14.
    QVERIFY(writeFile(dir.filePath("mine.nvpal"), "Mine\n1 2 3\n4 5 6\n"));
    QVERIFY(writeFile(dir.filePath("gray.nvpal"), "Gray\n9 9 9\n"));
    QVERIFY(writeFile(dir.filePath("empty.nvpal"), ""));
    QVERIFY(writeFile(dir.filePath("other.txt"), "Other\n1 2 3\n"));
    QVERIFY(QDir(dir.path()).mkdir("folder.nvpal"));

    const QJsonArray list = WzPalettes::scanPalettePath(dir.path());
    QCOMPARE(list.size(), 14);
    // User palettes follow the 12 built-ins. Their relative order is not fixed, hence the sort.
    QStringList users;
    for (int i = 12; i < list.size(); ++i)
        users << list.at(i).toObject().value("name").toString();
    users.sort();
    QCOMPARE(users, QStringList({"Gray", "Mine"}));

    const QVariantMap mine = WzPalettes::getPaletteByName(list, "Mine");
    QCOMPARE(mine.value("rgbList").toList().size(), 2);
    // The built-in ramp wins over a user file of the same name; names are case-sensitive.
    const QVariantMap gray = WzPalettes::getPaletteByName(list, "Gray");
    // The built-in Gray has 256 entries starting at R 255, while the user file has one entry of 9.
    QCOMPARE(gray.value("rgbList").toList().size(), 256);
    QCOMPARE(gray.value("rgbList").toList().first().toMap().value("R").toInt(), 255);
    QVERIFY(WzPalettes::getPaletteByName(list, "gray").isEmpty());
}

void TestPalettes::colourBarHorizontal()
{
    // A new bar is 256 × 1 and shows the gray ramp.
    WzPseudoColor bar;
    QCOMPARE(bar.picture().size(), QSize(256, 1));
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(255, 255, 255)); // the gray ramp: white at index 0
    QCOMPARE(bar.picture().pixel(255, 0), qRgb(0, 0, 0));

    // rgbListChanged fires once per setRgbList.
    QSignalSpy changed(&bar, &WzPseudoColor::rgbListChanged);
    const QVariantList ten = colours(10, 1);
    bar.setRgbList(ten);
    QCOMPARE(changed.count(), 1);
    for (int b = 0; b < 10; ++b)
        QCOMPARE(bar.picture().pixel(b, 0), rgbOf(ten[b]));
    // Pixels past a short list keep their previous colour: pixel 10 of the ramp is 255 - 10 = 245.
    QCOMPARE(bar.picture().pixel(10, 0), qRgb(245, 245, 245)); // beyond the list: as before
    QCOMPARE(bar.picture().pixel(255, 0), qRgb(0, 0, 0));

    // Out-of-range components from a hand-made list are clamped.
    bar.setRgbList(QVariantList{QVariantMap{{"R", 999}, {"G", -4}, {"B", 128}}});
    // 999 clamps to 255 and -4 to 0.
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(255, 0, 128));
}

void TestPalettes::colourBarVerticalAndTurned()
{
    WzPseudoColor bar;
    const QVariantList ten = colours(10, 7);
    bar.setRgbList(ten);
    QSignalSpy turned(&bar, &WzPseudoColor::verticalChanged);
    bar.setVertical(true);
    // Setting the same value again emits nothing, and the signal carries the new value.
    bar.setVertical(true);
    QCOMPARE(turned.count(), 1);
    QCOMPARE(turned.first().first().toBool(), true);
    QCOMPARE(bar.picture().size(), QSize(1, 256));
    // Index 0 at the bottom of the list's run: pixel b shows element n - 1 - b.
    for (int b = 0; b < 10; ++b)
        QCOMPARE(bar.picture().pixel(0, b), rgbOf(ten[9 - b]));
    // Pixels past the list keep the colours they had before the turn, not undefined memory.
    QCOMPARE(bar.picture().pixel(0, 100), qRgb(155, 155, 155));
    QCOMPARE(bar.picture().pixel(0, 255), qRgb(0, 0, 0));

    // With the full 256-entry ramp, vertical pixel b shows element 255 - b, so the bottom pixel is
    // white and the top one black.
    bar.setRgbList(WzPalettes::grayRamp().value("rgbList").toArray().toVariantList());
    QCOMPARE(bar.picture().pixel(0, 255), qRgb(255, 255, 255)); // full list: index 0 at the bottom
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(0, 0, 0));
    // Turning back puts element 0 at the left again.
    bar.setVertical(false);
    QCOMPARE(bar.picture().size(), QSize(256, 1));
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(255, 255, 255));
}

void TestPalettes::colourBarTakesScriptArraysAndPaints()
{
    QJSEngine engine;
    // setRgbList accepts a script array wrapped in a QVariant, as well as a QJsonArray.
    const QJSValue list = engine.evaluate(QStringLiteral("[{R: 10, G: 20, B: 30}, {R: 40, G: 50, B: 60}]"));
    WzPseudoColor bar;
    bar.setRgbList(QVariant::fromValue(list));
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(10, 20, 30));
    QCOMPARE(bar.picture().pixel(1, 0), qRgb(40, 50, 60));
    // This list has one entry, so only pixel 0 changes. Pixel 1 keeps 40, 50, 60, which the
    // painted canvas still shows.
    bar.setRgbList(QVariant(QJsonArray{QJsonObject{{"R", 1}, {"G", 2}, {"B", 3}}}));
    QCOMPARE(bar.picture().pixel(0, 0), qRgb(1, 2, 3));

    // Painting stretches the picture over the item.
    bar.setSize(QSizeF(512, 8));
    QImage canvas(512, 8, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    QPainter painter(&canvas);
    bar.paint(&painter);
    painter.end();
    QCOMPARE(canvas.pixel(0, 4), qRgb(1, 2, 3));
    QCOMPARE(canvas.pixel(3, 7), qRgb(40, 50, 60));
    QCOMPARE(canvas.pixel(511, 0), qRgb(0, 0, 0));
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
