// Both programs' image readers: what they accept, what they refuse, and that a refused file never
// disturbs the raster already loaded.
#include "IsolatedTestMode.h"
#include "TiffFixtures.h"
#include "WzAnalysisImageFile.h"
#include "WzFileUrl.h"
#include "WzImageReader.h"

#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using TiffFixtures::Layout;

// Needed so ErrorCode can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(WzEnum::ErrorCode)

namespace {

// A loaded 3 × 2 raster that a failed read must leave exactly as it is.
void loadSentinel(ImageBuffer &buffer)
{
    // Samples 4242 to 4247, 12 bytes in all, which verifySentinel checks one by one.
    QVERIFY(buffer.allocate(3, 2, 16));
    for (int i = 0; i < 6; ++i)
        buffer.data16[i] = uint16_t(4242 + i);
}

void verifySentinel(ImageBuffer &buffer, const uint8_t *raster)
{
    // Comparing the pointer as well as the values catches a reader that frees the raster and
    // allocates a new one, even if it copies the old values back. The samples are read through the
    // raw buffer rather than data16.
    QCOMPARE(buffer.buffer.get(), raster);
    QCOMPARE(buffer.width, 3u);
    QCOMPARE(buffer.height, 2u);
    QCOMPARE(buffer.bitDepth, 16u);
    QCOMPARE(buffer.bufferSize, 12u);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(reinterpret_cast<uint16_t *>(buffer.buffer.get())[i]), 4242 + i);
}

// PNG chunk checksum (CRC-32 over type and data).
quint32 crc32(const char *data, int size)
{
    // Bits are processed lowest first. `0u - (crc & 1u)` is all ones when the low bit is set and
    // zero otherwise, so the polynomial is XORed in only for set bits, without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= uint8_t(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian32(QByteArray &bytes, int at, quint32 value)
{
    // The most significant byte comes first: 30000 = 0x00007530 is written as 00 00 75 30.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

QByteArray encoded(const QImage &picture, const char *format)
{
    // Encodes into memory, so the test can alter the bytes before they reach a file.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, format, 90);
    return bytes;
}

// 64 × 64 pixels of noise: compressed data that fills most of the file.
QImage noise()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run, so the encoded sizes, and the halves and
    // cuts taken from them, repeat.
    quint32 seed = 12345;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1103515245u + 12345u;
            picture.setPixel(x, y, seed >> 8);
        }
    }
    return picture;
}

} // namespace

class TestTiffReaders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsSixteenBitStripLayouts_data();
    void readsSixteenBitStripLayouts();
    void refusesBadFilesAndKeepsOldRaster_data();
    void refusesBadFilesAndKeepsOldRaster();
    void missingFileAndUrl();
    void analysisReadsGrayAndRgb();
    void analysisPictures_data();
    void analysisPictures();
    void analysisKeepsExistingThumbnail();
    void analysisGrayAndPalettePictures_data();
    void analysisGrayAndPalettePictures();
    void analysisHostilePictures_data();
    void analysisHostilePictures();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Every test writes into m_dir, which is created once per run and deleted with the test object.
void TestTiffReaders::initTestCase()
{
    // Called before any reader runs, so it comes before the first test function.
    enterIsolatedTestMode();
    QVERIFY(m_dir.isValid());
}

void TestTiffReaders::readsSixteenBitStripLayouts_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("rowsPerStrip");
    // With 23 rows, 7 rows per strip gives strips of 7, 7, 7 and a last one of 2. 1000 exceeds the
    // height, so the whole image is one strip. Deflate with 5 gives 5, 5, 5, 5 and 3.
    QTest::newRow("raw, one row per strip") << int(COMPRESSION_NONE) << 1;
    QTest::newRow("raw, partial last strip") << int(COMPRESSION_NONE) << 7;
    QTest::newRow("raw, one strip") << int(COMPRESSION_NONE) << 1000;
    QTest::newRow("LZW, partial last strip") << int(COMPRESSION_LZW) << 7;
    QTest::newRow("deflate") << int(COMPRESSION_ADOBE_DEFLATE) << 5;
}

void TestTiffReaders::readsSixteenBitStripLayouts()
{
    QFETCH(int, compression);
    QFETCH(int, rowsPerStrip);
    Layout layout;
    layout.width = 37;
    layout.height = 23;
    layout.compression = uint16_t(compression);
    layout.rowsPerStrip = uint32_t(rowsPerStrip);
    const auto pixels = TiffFixtures::ramp16(layout.width, layout.height);
    const QString file = path(QStringLiteral("layout.tif"));
    QVERIFY(TiffFixtures::write(file, layout, pixels.data()));

    // Pass 0 is the capture reader and pass 1 the analysis reader, and both get the same file.
    for (int reader = 0; reader < 2; ++reader) {
        ImageBuffer buffer;
        const WzEnum::ErrorCode code = reader == 0 ? WzImageReader().read(file, buffer)
                                                   : WzAnalysisImageFile::readImage(file, buffer);
        QCOMPARE(code, WzEnum::Success);
        QCOMPARE(buffer.width, layout.width);
        QCOMPARE(buffer.height, layout.height);
        QCOMPARE(buffer.bitDepth, 16u);
        QCOMPARE(buffer.samplesPerPixel, 1u);
        // 37 × 23 samples of 2 bytes = 1702 bytes.
        QCOMPARE(buffer.bufferSize, uint32_t(pixels.size() * 2));
        // data16 must point at the start of the owned raster, not at a copy.
        QCOMPARE(buffer.data16, reinterpret_cast<uint16_t *>(buffer.buffer.get()));
        QVERIFY(std::memcmp(buffer.data16, pixels.data(), pixels.size() * 2) == 0);
    }
}

void TestTiffReaders::refusesBadFilesAndKeepsOldRaster_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<WzEnum::ErrorCode>("captureCode");
    QTest::addColumn<WzEnum::ErrorCode>("analysisCode");
    QTest::newRow("not a TIFF") << "garbage" << WzEnum::CannotOpen << WzEnum::CannotOpen;
    QTest::newRow("empty file") << "empty" << WzEnum::CannotOpen << WzEnum::CannotOpen;
    QTest::newRow("tiled") << "tiled" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("planar separate RGB") << "planar" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("16-bit RGB") << "rgb16" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("8-bit gray") << "gray8" << WzEnum::UnsupportedFormat << WzEnum::Success;
    QTest::newRow("32-bit gray") << "gray32" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("signed 16-bit gray") << "signed16" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("signed 8-bit gray") << "signed8" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("16-bit float gray") << "float16" << WzEnum::UnsupportedFormat << WzEnum::UnsupportedFormat;
    QTest::newRow("hand-made, intact") << "handMade" << WzEnum::Success << WzEnum::Success;
    QTest::newRow("truncated raw strips") << "truncated" << WzEnum::CannotOpen << WzEnum::CannotOpen;
    QTest::newRow("truncated deflate strips") << "truncatedDeflate" << WzEnum::CannotOpen << WzEnum::CannotOpen;
    QTest::newRow("corrupt deflate strips") << "corruptDeflate" << WzEnum::CannotOpen << WzEnum::CannotOpen;
    QTest::newRow("short strips in a long file") << "shortStrips" << WzEnum::CannotOpen << WzEnum::CannotOpen;
    QTest::newRow("huge, beyond the raster limit") << "huge" << WzEnum::UnsupportedFormat
                                                   << WzEnum::UnsupportedFormat;
    QTest::newRow("large header, tiny file") << "largeTiny" << WzEnum::CannotOpen << WzEnum::CannotOpen;
}

void TestTiffReaders::refusesBadFilesAndKeepsOldRaster()
{
    QFETCH(QString, kind);
    QFETCH(WzEnum::ErrorCode, captureCode);
    QFETCH(WzEnum::ErrorCode, analysisCode);
    const QString file = path(kind + QStringLiteral(".tif"));
    Layout layout;
    layout.width = 40;
    layout.height = 30;
    // 9600 bytes is enough for every layout below. The largest, 16-bit RGB, needs 40 × 30 × 6 =
    // 7200.
    std::vector<uint8_t> pixels(40 * 30 * 8, 0x5a);
    bool written = true;
    if (kind == QLatin1String("garbage")) {
        QFile f(file);
        // The explicit length of 40 takes the literal past its embedded \0 and includes the
        // terminating NUL. Only the first four bytes look like a TIFF header.
        written = f.open(QIODevice::WriteOnly) && f.write("II*\0this is not a TIFF directory at all", 40) == 40;
    } else if (kind == QLatin1String("empty")) {
        QFile f(file);
        // Opening for writing creates the file with zero bytes.
        written = f.open(QIODevice::WriteOnly);
    } else if (kind == QLatin1String("tiled")) {
        layout.width = layout.height = 32;
        layout.tile = 16;
        written = TiffFixtures::write(file, layout, nullptr);
    } else if (kind == QLatin1String("planar")) {
        layout.bitsPerSample = 8;
        layout.samplesPerPixel = 3;
        layout.planar = PLANARCONFIG_SEPARATE;
        written = TiffFixtures::write(file, layout, pixels.data());
    } else if (kind == QLatin1String("rgb16")) {
        layout.samplesPerPixel = 3;
        written = TiffFixtures::write(file, layout, pixels.data());
    } else if (kind == QLatin1String("gray8")) {
        layout.bitsPerSample = 8;
        written = TiffFixtures::write(file, layout, pixels.data());
    } else if (kind == QLatin1String("gray32")) {
        layout.bitsPerSample = 32;
        written = TiffFixtures::write(file, layout, pixels.data());
    } else if (kind == QLatin1String("signed16") || kind == QLatin1String("signed8")) {
        layout.bitsPerSample = kind == QLatin1String("signed8") ? 8 : 16;
        layout.sampleFormat = SAMPLEFORMAT_INT;
        written = TiffFixtures::write(file, layout, pixels.data());
    } else if (kind == QLatin1String("float16")) {
        layout.sampleFormat = SAMPLEFORMAT_IEEEFP;
        written = TiffFixtures::write(file, layout, pixels.data());
    } else if (kind == QLatin1String("truncated")) {
        // Three strips of 800 bytes, the file cut inside the second.
        const std::vector<QByteArray> strips(3, QByteArray(800, 'a'));
        const QByteArray whole = TiffFixtures::handMade(40, 30, 16, COMPRESSION_NONE, 10, strips);
        written = TiffFixtures::save(file, whole.left(whole.size() - 1200));
    } else if (kind == QLatin1String("handMade")) {
        // The same file as "truncated", left whole, so the refusal there can only come from the
        // cut.
        written = TiffFixtures::save(file, TiffFixtures::handMade(40, 30, 16, COMPRESSION_NONE, 10,
                                                                  std::vector<QByteArray>(3, QByteArray(800, 'a'))));
    } else if (kind == QLatin1String("truncatedDeflate")) {
        // The directory promises 500 bytes per strip; the file ends long before.
        const std::vector<QByteArray> strips(3, QByteArray(20, 'x'));
        written = TiffFixtures::save(file, TiffFixtures::handMade(40, 30, 16, COMPRESSION_ADOBE_DEFLATE, 10, strips, 500));
    } else if (kind == QLatin1String("corruptDeflate")) {
        std::vector<QByteArray> strips;
        for (int s = 0; s < 3; ++s) {
            // The bytes depend only on i and s, so every run writes the same stream, which is not
            // valid deflate data.
            QByteArray noise(64, 0);
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 2654435761u + s * 97u) >> 11);
            strips.push_back(noise);
        }
        written = TiffFixtures::save(file, TiffFixtures::handMade(40, 30, 16, COMPRESSION_ADOBE_DEFLATE, 10, strips));
    } else if (kind == QLatin1String("shortStrips")) {
        // Every strip holds 10 of its 80 bytes; the padding keeps the file longer than the raster.
        layout.rawBytesPerStrip = 10;
        // With 8000 bytes of padding, the file size alone can't reveal the short strips, so the
        // refusal must come from the strip byte counts.
        layout.description = QString(8000, QLatin1Char('x'));
        written = TiffFixtures::write(file, layout, nullptr);
    } else if (kind == QLatin1String("huge")) {
        // 65000² × 2 = 8,450,000,000 bytes, over 2^32. Both readers refuse it from the header with
        // UnsupportedFormat.
        layout.width = layout.height = 65000; // 8.4 GB of 16-bit samples
        layout.rowsPerStrip = layout.height;
        layout.rawBytesPerStrip = 16;
        written = TiffFixtures::write(file, layout, nullptr);
    } else if (kind == QLatin1String("largeTiny")) {
        // 30000² × 2 = 1,800,000,000 bytes, within the size limit, so this case is refused with
        // CannotOpen because the 16 bytes of strip data can't supply it.
        layout.width = layout.height = 30000; // 1.8 GB claimed by a file of a few hundred bytes
        layout.rowsPerStrip = layout.height;
        layout.rawBytesPerStrip = 16;
        written = TiffFixtures::write(file, layout, nullptr);
    }
    QVERIFY(written);

    for (int reader = 0; reader < 2; ++reader) {
        ImageBuffer buffer;
        // A fresh sentinel for each reader, so the first reader's result can't affect the second.
        loadSentinel(buffer);
        const uint8_t *old = buffer.buffer.get();
        const WzEnum::ErrorCode expected = reader == 0 ? captureCode : analysisCode;
        const WzEnum::ErrorCode code = reader == 0 ? WzImageReader().read(file, buffer)
                                                   : WzAnalysisImageFile::readImage(file, buffer);
        QCOMPARE(code, expected);
        if (expected != WzEnum::Success) {
            verifySentinel(buffer, old);
        } else {
            QCOMPARE(buffer.width, layout.width);
            QCOMPARE(buffer.height, layout.height);
        }
    }
}

void TestTiffReaders::missingFileAndUrl()
{
    ImageBuffer buffer;
    QCOMPARE(WzImageReader().read(path(QStringLiteral("nope.tif")), buffer), WzEnum::FileNotFound);
    QCOMPARE(WzAnalysisImageFile::readImage(path(QStringLiteral("nope.png")), buffer), WzEnum::FileNotFound);
    QCOMPARE(WzImageReader().read(QString(), buffer), WzEnum::FileNotFound);
    // Three not-found reads, including the empty path, leave the buffer without any raster.
    QVERIFY(!buffer.buffer);

    Layout layout;
    layout.width = 5;
    layout.height = 4;
    const auto pixels = TiffFixtures::ramp16(5, 4);
    // A space and a '#' in the name check that the reader maps the URL form back to this local
    // file.
    const QString file = path(QStringLiteral("with space #1.tif"));
    QVERIFY(TiffFixtures::write(file, layout, pixels.data()));
    QCOMPARE(WzImageReader().read(WzFileUrl::fromLocalPath(file), buffer), WzEnum::Success);
    QCOMPARE(buffer.width, 5u);
}

void TestTiffReaders::analysisReadsGrayAndRgb()
{
    Layout layout;
    layout.width = 4;
    layout.height = 2;
    layout.bitsPerSample = 8;
    layout.samplesPerPixel = 3;
    // Eight RGB pixels in a 4 × 2 image: red, green, blue, white, then four mixed colours.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30, 0, 0, 0, 200, 100, 50, 1, 2, 3};
    const QString file = path(QStringLiteral("rgb8.tif"));
    QVERIFY(TiffFixtures::write(file, layout, rgb));

    ImageBuffer buffer;
    QCOMPARE(WzAnalysisImageFile::readImage(file, buffer), WzEnum::Success);
    QCOMPARE(buffer.bitDepth, 8u);
    QCOMPARE(buffer.samplesPerPixel, 1u);
    QCOMPARE(buffer.bufferSize, 8u);
    QCOMPARE(buffer.imageFile, file);
    // Gray = (38 R + 75 G + 15 B) >> 7. The weights sum to 128, so white gives 255, and red gives
    // 9690 >> 7 = 75.
    const int expected[] = {(38 * 255) >> 7, (75 * 255) >> 7, (15 * 255) >> 7, (128 * 255) >> 7,
                            (38 * 10 + 75 * 20 + 15 * 30) >> 7, 0, (38 * 200 + 75 * 100 + 15 * 50) >> 7,
                            (38 * 1 + 75 * 2 + 15 * 3) >> 7};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(int(buffer.data8[i]), expected[i]);

    // The capture program takes only 16-bit gray.
    QCOMPARE(WzImageReader().read(file, buffer), WzEnum::UnsupportedFormat);
}

void TestTiffReaders::analysisPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<WzEnum::ErrorCode>("code");
    // The upper-case ".PNG" suffix must be recognised too. A 16-bit colour picture is refused
    // rather than reduced.
    QTest::newRow("colour PNG") << "colour.PNG" << int(QImage::Format_RGB32) << WzEnum::Success;
    QTest::newRow("PNG with alpha") << "alpha.png" << int(QImage::Format_ARGB32) << WzEnum::Success;
    QTest::newRow("colour JPEG") << "colour.jpeg" << int(QImage::Format_RGB32) << WzEnum::Success;
    QTest::newRow("BMP") << "colour.bmp" << int(QImage::Format_RGB32) << WzEnum::Success;
    QTest::newRow("16-bit colour PNG") << "colour16.png" << int(QImage::Format_RGBX64) << WzEnum::UnsupportedFormat;
}

void TestTiffReaders::analysisPictures()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(WzEnum::ErrorCode, code);
    // One flat colour, saved at quality 100 so that JPEG keeps it near the expected gray.
    QImage picture(6, 3, QImage::Format(format));
    picture.fill(QColor(200, 100, 50));
    const QString file = path(name);
    QVERIFY(picture.save(file, nullptr, 100));

    ImageBuffer buffer;
    loadSentinel(buffer);
    const uint8_t *old = buffer.buffer.get();
    QCOMPARE(WzAnalysisImageFile::readImage(file, buffer), code);
    if (code != WzEnum::Success) {
        verifySentinel(buffer, old);
        return;
    }
    QCOMPARE(buffer.width, 6u);
    QCOMPARE(buffer.height, 3u);
    QCOMPARE(buffer.bitDepth, 8u);
    QCOMPARE(buffer.samplesPerPixel, 1u);
    // 15850 >> 7 = 123. Index 7 is the second row, second column, since the width is 6.
    const int gray = (38 * 200 + 75 * 100 + 15 * 50) >> 7;
    QVERIFY(qAbs(int(buffer.data8[7]) - gray) <= 2); // JPEG may move a colour slightly
    // The analysis reader leaves a thumbnail file beside the picture it loaded.
    QVERIFY(QFileInfo::exists(buffer.imageThumbFile));
}

void TestTiffReaders::analysisKeepsExistingThumbnail()
{
    // A larger image: a placeholder would be 120 × 120, a real thumbnail 120 × 90.
    Layout layout;
    layout.width = 240;
    layout.height = 180;
    const auto pixels = TiffFixtures::ramp16(240, 180);
    const QString file = path(QStringLiteral("thumbed.tif"));
    QVERIFY(TiffFixtures::write(file, layout, pixels.data()));

    ImageBuffer buffer;
    QCOMPARE(WzAnalysisImageFile::readImage(file, buffer), WzEnum::Success);
    const QString thumb = buffer.imageThumbFile;
    // 240 × 180 reduces to 120 × 90, and the file lands in ".nivo_thumb" with a ".jpg" suffix.
    QCOMPARE(thumb, QFileInfo(path(QStringLiteral(".nivo_thumb/thumbed.jpg"))).absoluteFilePath());
    QCOMPARE(QImage(thumb).size(), QSize(120, 90));

    // A thumbnail already there (for example the capture program's) is used as it is.
    QImage marked(10, 10, QImage::Format_Grayscale8);
    marked.fill(77);
    // The 10 × 10 gray image can't be mistaken for a thumbnail the reader would draw. The bytes
    // are kept so that any rewrite shows.
    QVERIFY(marked.save(thumb, "JPG"));
    const QByteArray before = [&] {
        QFile f(thumb);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ImageBuffer again;
    QCOMPARE(WzAnalysisImageFile::readImage(file, again), WzEnum::Success);
    QCOMPARE(again.imageThumbFile, thumb);
    QFile f(thumb);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}


void TestTiffReaders::analysisGrayAndPalettePictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<uint>("bitDepth");
    QTest::addColumn<QVector<int>>("expected"); // first row
    QTest::addColumn<int>("tolerance");

    QImage gray8(4, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            gray8.scanLine(y)[x] = uchar(x * 60 + y);
    QImage gray16(4, 2, QImage::Format_Grayscale16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<quint16 *>(gray16.scanLine(y))[x] = quint16(x * 20000 + 7 + y);
    QImage palette(4, 2, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(200, 100, 50), qRgb(0, 0, 255), qRgb(255, 255, 255)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            palette.setPixel(x, y, uint(x % 3));
    QImage mono(4, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            mono.setPixel(x, y, uint(x & 1));
    QImage grayJpeg(16, 16, QImage::Format_Grayscale8);
    grayJpeg.fill(120);

    const int orange = (38 * 200 + 75 * 100 + 15 * 50) >> 7;
    // Orange is 15850 >> 7 = 123 and blue is 3825 >> 7 = 29, by the same weights as for RGB.
    const int blue = (15 * 255) >> 7;
    QTest::newRow("8-bit gray PNG") << "gray8.png" << gray8 << 8u << QVector<int>{0, 60, 120, 180} << 0;
    QTest::newRow("16-bit gray PNG") << "gray16.png" << gray16 << 16u << QVector<int>{7, 20007, 40007, 60007} << 0;
    QTest::newRow("palette PNG") << "palette.png" << palette << 8u << QVector<int>{orange, blue, 255, orange} << 0;
    QTest::newRow("1-bit PNG") << "mono.png" << mono << 8u << QVector<int>{0, 255, 0, 255} << 0;
    QTest::newRow("gray JPEG") << "gray.jpg" << grayJpeg << 8u << QVector<int>{120, 120, 120, 120} << 2;
    // The same palette image written as BMP must give the same gray values as the PNG.
    QTest::newRow("palette BMP") << "palette.bmp" << palette << 8u << QVector<int>{orange, blue, 255, orange} << 0;
}

void TestTiffReaders::analysisGrayAndPalettePictures()
{
    QFETCH(QString, name);
    QFETCH(QImage, picture);
    QFETCH(uint, bitDepth);
    QFETCH(QVector<int>, expected);
    QFETCH(int, tolerance);
    const QString file = path(name);
    QVERIFY(picture.save(file, nullptr, 100));

    ImageBuffer buffer;
    QCOMPARE(WzAnalysisImageFile::readImage(file, buffer), WzEnum::Success);
    QCOMPARE(buffer.width, uint32_t(picture.width()));
    QCOMPARE(buffer.height, uint32_t(picture.height()));
    QCOMPARE(buffer.bitDepth, bitDepth);
    QCOMPARE(buffer.samplesPerPixel, 1u);
    // The stored size must match what the width, height and depth require.
    QCOMPARE(quint64(buffer.bufferSize), buffer.expectedBytes());
    for (int x = 0; x < expected.size(); ++x) {
        const int value = bitDepth == 16 ? int(buffer.data16[x]) : int(buffer.data8[x]);
        QVERIFY2(qAbs(value - expected[x]) <= tolerance, qPrintable(QStringLiteral("pixel %1: %2").arg(x).arg(value)));
    }
    if (bitDepth == 16)
        QCOMPARE(int(buffer.data16[4]), 8); // second row: the 16-bit samples are kept exactly
}

void TestTiffReaders::analysisHostilePictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<WzEnum::ErrorCode>("code");

    QImage small(8, 8, QImage::Format_Grayscale8);
    small.fill(90);
    // A valid PNG whose header claims 30000 × 30000 pixels (checksum mended, so only the size is wrong).
    QByteArray pngBomb = encoded(small, "PNG");
    putBigEndian32(pngBomb, 16, 30000);
    putBigEndian32(pngBomb, 20, 30000);
    putBigEndian32(pngBomb, 29, crc32(pngBomb.constData() + 12, 17));
    // A valid JPEG whose frame header claims 60000 × 60000 pixels.
    QByteArray jpegBomb = encoded(small, "JPEG");
    // A baseline frame header starts with FF C0. Its height is at offset 5 and its width at offset
    // 7, and 0xEA60 = 60000 is written into both.
    const int sof = jpegBomb.indexOf(QByteArray("\xFF\xC0", 2));
    // A failing QVERIFY ends only this data function, so the rows would be missing.
    QVERIFY(sof > 0);
    for (int at : {sof + 5, sof + 7}) {
        jpegBomb[at] = char(0xEA);
        jpegBomb[at + 1] = char(0x60);
    }
    QByteArray bmpBomb = encoded(small, "BMP");
    for (int at : {18, 22}) { // little-endian width and height of the info header
        bmpBomb[at] = char(30000 & 0xFF);
        // The 8 × 8 source leaves the upper two bytes of each field zero, so writing the lower two
        // sets 30000.
        bmpBomb[at + 1] = char(30000 >> 8);
    }

    const QByteArray png = encoded(noise(), "PNG");
    const QByteArray jpeg = encoded(noise(), "JPEG");
    QByteArray pngBadChecksum = png;
    // The noise fills most of the file, so the middle byte lies in compressed image data and its
    // chunk's CRC no longer matches.
    pngBadChecksum[png.size() / 2] = char(pngBadChecksum[png.size() / 2] ^ 0x55);

    QTest::newRow("PNG size bomb") << "bomb.png" << pngBomb << WzEnum::UnsupportedFormat;
    QTest::newRow("JPEG size bomb") << "bomb.jpg" << jpegBomb << WzEnum::UnsupportedFormat;
    // The toolkit's reader already refuses this header when asked for the size.
    QTest::newRow("BMP size bomb") << "bomb.bmp" << bmpBomb << WzEnum::CannotOpen;
    // Run-length BMP of 4000 × 4000 pixels whose data ends at once: the toolkit's reader fills the
    // picture with the first colour and succeeds, after allocating for all of it. (Fuzzing found
    // such headers making the reader allocate hundreds of megabytes for a 78-byte file.)
    QByteArray bmpClaim = QByteArray::fromHex("424d000000000000000000000000" // file header, offset below
                                              "28000000a00f0000a00f000001000800010000000000000000000000000000000200000000000000");
    bmpClaim += QByteArray::fromHex("00000000ffffff00"); // two palette entries
    const int pixelOffset = bmpClaim.size();
    bmpClaim += QByteArray::fromHex("00000001"); // end of line, end of picture
    // The offset and the size are patched once known. Writing a single byte is enough because the
    // whole file stays under 256 bytes.
    bmpClaim[10] = char(pixelOffset);
    bmpClaim[2] = char(bmpClaim.size());
    QTest::newRow("BMP claiming far more than its bytes") << "claim.bmp" << bmpClaim << WzEnum::CannotOpen;
    QTest::newRow("PNG cut in half") << "half.png" << png.left(png.size() / 2) << WzEnum::CannotOpen;
    // A PNG ends with a 12-byte IEND chunk (length, type and CRC), so dropping 12 bytes removes
    // exactly that chunk.
    QTest::newRow("PNG without its end") << "noend.png" << png.left(png.size() - 12) << WzEnum::CannotOpen;
    QTest::newRow("PNG with damaged data") << "damaged.png" << pngBadChecksum << WzEnum::CannotOpen;
    QTest::newRow("JPEG cut in half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << WzEnum::CannotOpen;
    // Dropping two bytes removes the final FF D9 end-of-image marker.
    QTest::newRow("JPEG without its end") << "noend.jpg" << jpeg.left(jpeg.size() - 2) << WzEnum::CannotOpen;
    QTest::newRow("not a picture") << "text.png" << QByteArray("hello, this is no picture") << WzEnum::CannotOpen;
    // The intact originals must load, which shows that the refusals above come from the damage.
    QTest::newRow("intact noise PNG") << "noise.png" << png << WzEnum::Success;
    QTest::newRow("intact noise JPEG") << "noise.jpg" << jpeg << WzEnum::Success;
}

void TestTiffReaders::analysisHostilePictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(WzEnum::ErrorCode, code);
    const QString file = path(name);
    // Writes the bytes exactly as given, whatever their format.
    QVERIFY(TiffFixtures::save(file, bytes));

    ImageBuffer buffer;
    loadSentinel(buffer);
    const uint8_t *old = buffer.buffer.get();
    // A size bomb is refused from its header (UnsupportedFormat), before any raster is allocated:
    // decoding would instead report the missing data (CannotOpen).
    QCOMPARE(WzAnalysisImageFile::readImage(file, buffer), code);
    if (code != WzEnum::Success)
        verifySentinel(buffer, old);
    else
        QCOMPARE(buffer.width, 64u);
}

QTEST_GUILESS_MAIN(TestTiffReaders)
#include "tst_tiff_readers.moc"
