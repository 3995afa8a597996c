// TIFF writers of both programs: tags, pixels and EXIF read back, failures reported as failures,
// the white copy and copies beside an export, and a Chinese file name through every step.
#include "IsolatedTestMode.h"
#include "TiffFixtures.h"
#include "WzAnalysisImageFile.h"
#include "WzExif.h"
#include "WzFileUrl.h"
#include "WzImagePaths.h"
#include "WzImageReader.h"
#include "WzThumbnail.h"
#include "WzTiffIo.h"
#include "WzTiffWriter.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Tag values read back from a written file. TIFFGetField leaves a field untouched when its tag is
// absent, so subfile and photometric start at 99: a missing tag then fails the comparisons with 0,
// RGB, MINISBLACK or MINISWHITE instead of passing by chance.
struct Tags {
    uint32_t width = 0, height = 0, subfile = 99, rowsPerStrip = 0;
    uint16_t bps = 0, spp = 0, photometric = 99, planar = 0, unit = 0, format = 0, compression = 0;
    float xres = 0, yres = 0;
    QString make, artist, software, model, description, dateTime;
};

// Reads an ASCII tag as Latin-1. A missing tag or a null pointer gives "<absent>", so a missing
// tag stays distinct from an empty string and shows up plainly in a failed comparison.
QString text(TIFF *tif, uint32_t tag)
{
    char *value = nullptr;
    return TIFFGetField(tif, tag, &value) && value ? QString::fromLatin1(value) : QStringLiteral("<absent>");
}

// Returns false only when the file cannot be opened; each tag is read on its own, and any tag not
// present keeps its default. QFile::encodeName turns the path into the local 8-bit encoding, so
// non-Latin names reach TIFFOpen.
bool readTags(const QString &path, Tags &t)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return false;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &t.subfile);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bps);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &t.unit);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &t.format);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &t.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &t.yres);
    t.make = text(tif, TIFFTAG_MAKE);
    t.artist = text(tif, TIFFTAG_ARTIST);
    t.software = text(tif, TIFFTAG_SOFTWARE);
    t.model = text(tif, TIFFTAG_MODEL);
    t.description = text(tif, TIFFTAG_IMAGEDESCRIPTION);
    t.dateTime = text(tif, TIFFTAG_DATETIME);
    TIFFClose(tif);
    return true;
}

// All samples of a strip-organised TIFF, decoded by libtiff itself.
QByteArray readSamples(const QString &path)
{
    QByteArray out;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return out;
    // TIFFStripSize gives the size of a full strip, but the last strip can hold fewer rows;
    // left(n) keeps only the bytes TIFFReadEncodedStrip reported, so the result is exactly the
    // image's samples.
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        QByteArray strip(int(TIFFStripSize(tif)), 0);
        const tmsize_t n = TIFFReadEncodedStrip(tif, s, strip.data(), strip.size());
        out.append(strip.left(int(n)));
    }
    TIFFClose(tif);
    return out;
}

// Allocates the raster and fills it with a pattern that does not repeat every few bytes, so a
// shifted row or swapped byte changes the comparison. For example, byte 13 is 13*7 + 1 = 92.
void fill(ImageBuffer &buffer, uint32_t w, uint32_t h, uint32_t depth, uint32_t spp)
{
    QVERIFY(buffer.allocate(w, h, depth, spp));
    for (uint32_t i = 0; i < buffer.bufferSize; ++i)
        buffer.data8[i] = uint8_t(i * 7 + i / 13);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// rather than failing here.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTiffWriters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captureRoundTrip_data();
    void captureRoundTrip();
    void picture24RoundTrip();
    void analysisRoundTrip_data();
    void analysisRoundTrip();
    void refusesIncompleteRasters();
    void fullDiskIsAFailure();
    void whiteCopy();
    void copyBesideExport_data();
    void copyBesideExport();
    void chineseNamesThroughEveryStep();
    void staleTemporaryFilesAreRemoved();

private:
    // All test functions share this one temporary folder, so files from earlier tests and rows are
    // still present when later ones run.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Runs once before any test function.
void TestTiffWriters::initTestCase()
{
    enterIsolatedTestMode();
    QVERIFY(m_dir.isValid());
    TIFFSetWarningHandler(nullptr); // EXIF tags in IFD0 are unknown to libtiff's own reader
}

void TestTiffWriters::captureRoundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("spp");
    QTest::addColumn<bool>("withDate");
    QTest::newRow("16-bit gray with date") << 16 << 1 << true;
    QTest::newRow("16-bit gray without date") << 16 << 1 << false;
    QTest::newRow("8-bit gray") << 8 << 1 << true;
    QTest::newRow("24-bit RGB") << 8 << 3 << true;
}

// Each data row writes its own file, named from depth, samples per pixel and the date flag, so
// rows never overwrite one another in the shared temporary folder.
void TestTiffWriters::captureRoundTrip()
{
    QFETCH(int, depth);
    QFETCH(int, spp);
    QFETCH(bool, withDate);
    ImageBuffer buffer;
    // An odd width and height make sure no row or strip happens to line up with a power of two.
    fill(buffer, 33, 21, uint32_t(depth), uint32_t(spp));
    buffer.exposureMs = 1500;
    if (withDate)
        buffer.captureDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QString file = path(QStringLiteral("capture_%1_%2_%3.tif").arg(depth).arg(spp).arg(withDate));
    QVERIFY(WzTiffWriter::writeTiff(buffer, file));

    Tags t;
    QVERIFY(readTags(file, t));
    QCOMPARE(t.width, 33u);
    QCOMPARE(t.height, 21u);
    // Subfile type 0 marks a full-resolution image.
    QCOMPARE(t.subfile, 0u);
    QCOMPARE(int(t.bps), depth);
    QCOMPARE(int(t.spp), spp);
    QCOMPARE(int(t.photometric), spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    QCOMPARE(int(t.compression), COMPRESSION_NONE);
    QCOMPARE(int(t.planar), PLANARCONFIG_CONTIG);
    // One row per strip gives 21 strips here, which readSamples joins back into the whole raster.
    QCOMPARE(t.rowsPerStrip, 1u);
    QCOMPARE(t.xres, 600.0f);
    QCOMPARE(t.yres, 600.0f);
    QCOMPARE(int(t.unit), RESUNIT_INCH);
    QCOMPARE(int(t.format), SAMPLEFORMAT_UINT);
    QCOMPARE(t.make, QStringLiteral("Korvane Science Technology"));
    QCOMPARE(t.artist, QStringLiteral("Korvane Science Technology"));
    QCOMPARE(t.software, QStringLiteral("Nivo Capture"));
    // libtiff returns 16-bit samples in host byte order, so byte equality shows the stored values
    // match the buffer, not just its bytes in file order.
    QCOMPARE(readSamples(file), QByteArray(reinterpret_cast<const char *>(buffer.data8), int(buffer.bufferSize)));

    WzExif::Fields exif;
    QString error;
    QVERIFY2(WzExif::readFields(file, exif, &error), qPrintable(error));
    // 8-bit gray is the one case written without EXIF, so the exposure and date checks below stop
    // here.
    if (depth == 8 && spp == 1) {
        QVERIFY(!exif.hasExposure); // 8-bit gray carries no EXIF
        QVERIFY(exif.dateTimeOriginal.isEmpty());
        return;
    }
    QVERIFY(exif.hasExposure);
    // 1500 ms is stored as the rational 1500/1000, that is 1.5 seconds, and must match the copy
    // held in the EXIF sub-directory.
    QCOMPARE(exif.exposureNumerator, 1500u);
    QCOMPARE(exif.exposureDenominator, 1000u);
    QVERIFY(exif.photoExposureMatches);
    // Without a capture date both date fields must be empty; no current time may be filled in.
    const QString date = withDate ? QStringLiteral("2024:01:02 03:04:05") : QString();
    QCOMPARE(exif.dateTimeOriginal, date);
    QCOMPARE(exif.photoDateTimeOriginal, date);

    // Only the 16-bit rows are read back through the application's own reader.
    if (depth == 16) {
        ImageBuffer back;
        QCOMPARE(WzImageReader().read(file, back), WzEnum::Success);
        QCOMPARE(back.bufferSize, buffer.bufferSize);
        QVERIFY(std::memcmp(back.data8, buffer.data8, buffer.bufferSize) == 0);
    }
}

void TestTiffWriters::picture24RoundTrip()
{
    // Every channel value fits in a byte: red reaches 180, green 200, and blue falls only to 255 -
    // 6*4 = 231.
    QImage picture(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 50, 255 - x * y));
    const QString file = path(QStringLiteral("picture24.tif"));
    QVERIFY(WzTiffWriter::writeTiff24(picture, file));
    // A null image is refused and must not leave an empty file behind.
    QVERIFY(!WzTiffWriter::writeTiff24(QImage(), path(QStringLiteral("null24.tif"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("null24.tif"))));

    const QByteArray samples = readSamples(file);
    QCOMPARE(samples.size(), 7 * 5 * 3);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // Contiguous RGB holds 3 bytes per pixel in row order; for x = 2, y = 1 the index is
            // (7 + 2) * 3 = 27.
            const int i = (y * 7 + x) * 3;
            QCOMPARE(uint8_t(samples[i]), uint8_t(x * 30));
            QCOMPARE(uint8_t(samples[i + 1]), uint8_t(y * 50));
            QCOMPARE(uint8_t(samples[i + 2]), uint8_t(255 - x * y));
        }
    }
    WzExif::Fields exif;
    QVERIFY(WzExif::readFields(file, exif, nullptr));
    // The picture writer records a zero exposure over 1000 and no capture date.
    QCOMPARE(exif.exposureNumerator, 0u);
    QCOMPARE(exif.exposureDenominator, 1000u);
    QVERIFY(exif.dateTimeOriginal.isEmpty());
}

void TestTiffWriters::analysisRoundTrip_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("8-bit") << 8;
    QTest::newRow("16-bit") << 16;
}

void TestTiffWriters::analysisRoundTrip()
{
    QFETCH(int, depth);
    ImageBuffer buffer;
    fill(buffer, 19, 11, uint32_t(depth), 1);
    const QString file = path(QStringLiteral("analysis%1.tif").arg(depth));
    // The DateTime tag has whole-second precision, so a stamp truncated to the second can fall
    // before a millisecond-precise start; one second of slack covers that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(WzAnalysisImageFile::writeTiff(buffer, file));

    Tags t;
    QVERIFY(readTags(file, t));
    QCOMPARE(int(t.bps), depth);
    QCOMPARE(int(t.spp), 1);
    QCOMPARE(t.software, QStringLiteral("Nivo Analysis"));
    QCOMPARE(t.make, QStringLiteral("Korvane Science Technology"));
    // The tag uses the TIFF date layout with colons in the date part; an unparsable value gives an
    // invalid QDateTime and fails.
    const QDateTime stamp = QDateTime::fromString(t.dateTime, QStringLiteral("yyyy:MM:dd hh:mm:ss"));
    QVERIFY2(stamp.isValid() && stamp >= before && stamp <= QDateTime::currentDateTime(), qPrintable(t.dateTime));

    ImageBuffer back;
    QCOMPARE(WzAnalysisImageFile::readImage(file, back), WzEnum::Success);
    QCOMPARE(int(back.bitDepth), depth);
    QCOMPARE(back.bufferSize, buffer.bufferSize);
    QVERIFY(std::memcmp(back.data8, buffer.data8, buffer.bufferSize) == 0);

    // The analysis writer takes one sample per pixel only, so a 3-sample raster is refused.
    ImageBuffer rgb;
    fill(rgb, 4, 4, 8, 3);
    QVERIFY(!WzAnalysisImageFile::writeTiff(rgb, path(QStringLiteral("analysisRgb.tif"))));
}

void TestTiffWriters::refusesIncompleteRasters()
{
    const QString file = path(QStringLiteral("incomplete.tif"));
    // The shape is set but no raster was allocated.
    ImageBuffer empty;
    empty.width = 10;
    empty.height = 10;
    empty.bitDepth = 16;
    QVERIFY(!WzTiffWriter::writeTiff(empty, file));

    // The recorded shape is larger than the raster held: nothing may be read past its end.
    ImageBuffer shortRaster;
    fill(shortRaster, 10, 10, 16, 1);
    // Raising the height after allocation makes the declared shape one row larger than the 10 rows
    // held.
    shortRaster.height = 11;
    QVERIFY(!WzTiffWriter::writeTiff(shortRaster, file));
    QVERIFY(!WzAnalysisImageFile::writeTiff(shortRaster, file));

    ImageBuffer odd;
    fill(odd, 4, 4, 8, 1);
    // Two samples per pixel matches neither gray nor RGB and is refused.
    odd.samplesPerPixel = 2;
    QVERIFY(!WzTiffWriter::writeTiff(odd, file));
    // None of the refused writes may leave the target file behind.
    QVERIFY(!QFile::exists(file));

    ImageBuffer fine;
    fill(fine, 4, 4, 16, 1);
    // A missing parent folder is a failure, not a crash or a created folder.
    QVERIFY(!WzTiffWriter::writeTiff(fine, path(QStringLiteral("no/such/folder/a.tif"))));
}

void TestTiffWriters::fullDiskIsAFailure()
{
    // The file-size limit makes every write past 64 KiB fail as on a full disk.
    const QString file = path(QStringLiteral("full.tif"));
    ImageBuffer small;
    fill(small, 8, 8, 16, 1);
    QVERIFY(WzTiffWriter::writeTiff(small, file));
    const QByteArray original = contents(file);
    // Hidden files are counted too, so a temporary left by a failed write shows up in the later
    // comparison.
    const int filesBefore = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size();

    ImageBuffer large;
    // 512 x 512 x 2 bytes is 512 KiB and even the 8-bit raster is 256 KiB, both well past the 64
    // KiB limit, while the 8 x 8 file above stays far below it.
    fill(large, 512, 512, 16, 1);
    ImageBuffer gray8;
    fill(gray8, 512, 512, 8, 1);

    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding RLIMIT_FSIZE sends SIGXFSZ, which would end the process; ignoring it makes the
    // write return an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered, so the old value can be restored below.
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Results are only stored while the limit is in force; they are checked after restoring, so a
    // failed QVERIFY cannot leave the process with the limit still set.
    const bool capture16 = WzTiffWriter::writeTiff(large, file);
    const bool capture8 = WzTiffWriter::writeTiff(gray8, file);
    const bool analysis = WzAnalysisImageFile::writeTiff(large, file);
    const bool fresh = WzTiffWriter::writeTiff(large, path(QStringLiteral("fresh.tif")));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!capture16);
    QVERIFY(!capture8);
    QVERIFY(!analysis);
    QVERIFY(!fresh);
    QCOMPARE(contents(file), original); // the earlier file is intact
    QVERIFY(!QFile::exists(path(QStringLiteral("fresh.tif"))));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), filesBefore); // no leftovers
}

void TestTiffWriters::whiteCopy()
{
    // Only the last suffix is replaced by _white.tif, so "a.b.tiff" keeps "a.b"; a file URL is
    // turned into a local path with %20 decoded to a space.
    QCOMPARE(WzTiffWriter::whiteCopyFileName(QStringLiteral("/d/a_2024.tif")), QStringLiteral("/d/a_2024_white.tif"));
    QCOMPARE(WzTiffWriter::whiteCopyFileName(QStringLiteral("/d/a.b.tiff")), QStringLiteral("/d/a.b_white.tif"));
    QCOMPARE(WzTiffWriter::whiteCopyFileName(QStringLiteral("file:///d/x%20y.tif")), QStringLiteral("/d/x y_white.tif"));

    ImageBuffer buffer;
    fill(buffer, 30, 17, 16, 1);
    const QString file = path(QStringLiteral("white_src.tif"));
    QVERIFY(WzTiffWriter::writeTiff(buffer, file));
    // The copy is written beside the source, named by whiteCopyFileName.
    QVERIFY(WzTiffWriter::makeWhiteCopy(file));
    const QString copy = path(QStringLiteral("white_src_white.tif"));
    Tags t;
    QVERIFY(readTags(copy, t));
    // Only the photometric interpretation changes to MINISWHITE; the sample bytes are the source's
    // unchanged.
    QCOMPARE(int(t.photometric), PHOTOMETRIC_MINISWHITE);
    QCOMPARE(int(t.bps), 16);
    QCOMPARE(int(t.spp), 1);
    QCOMPARE(t.xres, 600.0f);
    QCOMPARE(int(t.unit), RESUNIT_INCH);
    QCOMPARE(readSamples(copy), QByteArray(reinterpret_cast<const char *>(buffer.data8), int(buffer.bufferSize)));

    // Resolution defaults to 96 when the source has none.
    TiffFixtures::Layout layout;
    layout.width = 6;
    layout.height = 4;
    const auto pixels = TiffFixtures::ramp16(6, 4);
    QVERIFY(TiffFixtures::write(path(QStringLiteral("nores.tif")), layout, pixels.data()));
    QVERIFY(WzTiffWriter::makeWhiteCopy(path(QStringLiteral("nores.tif"))));
    QVERIFY(readTags(path(QStringLiteral("nores_white.tif")), t));
    QCOMPARE(t.xres, 96.0f);
    QCOMPARE(t.yres, 96.0f);

    ImageBuffer gray8;
    fill(gray8, 4, 4, 8, 1);
    QVERIFY(WzTiffWriter::writeTiff(gray8, path(QStringLiteral("eight.tif"))));
    // An 8-bit source is refused and no copy is created; a missing source is refused as well.
    QVERIFY(!WzTiffWriter::makeWhiteCopy(path(QStringLiteral("eight.tif"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("eight_white.tif"))));
    QVERIFY(!WzTiffWriter::makeWhiteCopy(path(QStringLiteral("missing.tif"))));
}

void TestTiffWriters::copyBesideExport_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // TIFF sources, whatever suffix spelling they use, become .tif beside the export; other
    // sources keep their suffix.
    QTest::newRow("TIFF marker") << "marker_src.tif" << "export_marker.tif";
    QTest::newRow("TIFF marker, long suffix") << "marker_src.TIFF" << "export_marker.tif";
    QTest::newRow("PNG marker keeps its suffix") << "marker_src.png" << "export_marker.png";
    QTest::newRow("JPEG marker keeps its suffix") << "marker_src.jpg" << "export_marker.jpg";
}

void TestTiffWriters::copyBesideExport()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // The export folder is shared across rows and created if it is not there yet.
    QDir(m_dir.path()).mkpath(QStringLiteral("export"));
    const QString src = path(source);
    QVERIFY(TiffFixtures::save(src, QByteArray("marker bytes of ") + source.toUtf8()));
    // The target name comes from the export's base name plus the given tag, here "export" and
    // "_marker".
    const QString dest = WzFileUrl::fromLocalPath(path(QStringLiteral("export/export.png")));
    const QString target = path(QStringLiteral("export/") + expected);
    // Both TIFF rows aim at the same target, so it is removed first; otherwise the second row
    // would hit the no-overwrite rule.
    QFile::remove(target);
    QVERIFY(WzImagePaths::copyTiff16Image(dest, QStringLiteral("_marker"), src));
    QCOMPARE(contents(target), contents(src));
    // An existing file is never overwritten.
    QVERIFY(TiffFixtures::save(src, QByteArray("changed")));
    // The second copy is refused and the target still holds the bytes from the first copy.
    QVERIFY(!WzImagePaths::copyTiff16Image(dest, QStringLiteral("_marker"), src));
    QCOMPARE(contents(target), QByteArray("marker bytes of ") + source.toUtf8());
}

void TestTiffWriters::chineseNamesThroughEveryStep()
{
    QDir root(m_dir.path());
    const QString folder = QStringLiteral("凝胶图像");
    // The folder name is non-Latin, and a hidden marker subfolder is created inside it.
    QVERIFY(root.mkpath(folder + QStringLiteral("/.nivo_marker")));
    const QString file = root.filePath(folder + QStringLiteral("/样品一_2024-03-04_05.06.07_1sec500ms.tif"));

    ImageBuffer buffer;
    // A 300 x 200 raster gives a 120 x 80 thumbnail below, keeping the 3:2 ratio.
    fill(buffer, 300, 200, 16, 1);
    buffer.exposureMs = 1500;
    buffer.captureDate = QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7));
    QVERIFY(WzTiffWriter::writeTiff(buffer, file));
    QVERIFY(QFile::exists(file));

    ImageBuffer back;
    QCOMPARE(WzImageReader().read(file, back), WzEnum::Success);
    QVERIFY(std::memcmp(back.data8, buffer.data8, buffer.bufferSize) == 0);
    ImageBuffer viaUrl;
    // The same file must also open when given as a file URL.
    QCOMPARE(WzImageReader().read(WzFileUrl::fromLocalPath(file), viaUrl), WzEnum::Success);

    WzExif::Fields exif;
    QVERIFY(WzExif::readFields(file, exif, nullptr));
    QCOMPARE(exif.exposureNumerator, 1500u);
    QCOMPARE(exif.dateTimeOriginal, QStringLiteral("2024:03:04 05:06:07"));

    // The thumbnail goes into a hidden subfolder next to the image, with the same base name and a
    // .jpg suffix.
    const QString thumb = WzThumbnail::getThumbFile(file, back, true);
    QCOMPARE(thumb, QFileInfo(root.filePath(folder + QStringLiteral("/.nivo_thumb/样品一_2024-03-04_05.06.07_1sec500ms.jpg")))
                        .absoluteFilePath());
    QCOMPARE(QImage(thumb).size(), QSize(120, 80));

    QVERIFY(WzTiffWriter::makeWhiteCopy(file));
    QVERIFY(QFile::exists(root.filePath(folder + QStringLiteral("/样品一_2024-03-04_05.06.07_1sec500ms_white.tif"))));

    // The marker name takes the date and time from the image name, with the time's dots turned
    // into dashes: 05.06.07 becomes 05-06-07.
    QCOMPARE(WzImagePaths::getMarkerFilename(file),
             QFileInfo(root.filePath(folder + QStringLiteral("/.nivo_marker/marker_2024-03-04_05-06-07.tif")))
                 .absoluteFilePath());

    ImageBuffer analysis;
    QCOMPARE(WzAnalysisImageFile::readImage(file, analysis), WzEnum::Success);
    // Reading the image through the analysis path reports the same thumbnail file that was made
    // above.
    QCOMPARE(analysis.imageThumbFile, thumb);
    const QString saved = root.filePath(folder + QStringLiteral("/分析结果.tif"));
    // Saving and reading an analysis result under a non-Latin name must also work.
    QVERIFY(WzAnalysisImageFile::writeTiff(analysis, saved));
    QCOMPARE(WzAnalysisImageFile::readImage(saved, back), WzEnum::Success);
}

// Temporaries of saves that never finished go at the first save into their folder; a fresh one
// (a save running now) and files that only look similar stay.
void TestTiffWriters::staleTemporaryFilesAreRemoved()
{
    // A folder of its own, so only the files made here are counted at the end.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    // Stale names are a leading dot, the target name, ".part-" and eight hex digits. The kept
    // names break that pattern in one way each, or, for the first one, are too recent.
    const QStringList stale{".gel_1.tif.part-0a1b2c3d", ".凝胶.tif.part-ffffffff"};
    const QStringList kept{".gel_2.tif.part-12345678", "notes.part-0a1b2c3d", ".gel_3.tif.part-xyz", ".x.part-0a1b2c3d.bak"};
    for (const QString &name : stale + kept) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("partial");
        QVERIFY(file.flush());
        // All files except the first kept one are backdated by a day, so that one stands for a
        // save still in progress.
        if (name != kept.first())
            QVERIFY(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    }
    QString error;
    const QByteArray bytes("complete");
    // Committing a file into the folder is what triggers removal of the stale temporaries.
    QVERIFY(WzTiffIo::commitFile(dir.filePath("new.tif"), reinterpret_cast<const uint8_t *>(bytes.constData()),
                                 size_t(bytes.size()), &error));
    for (const QString &name : stale)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    // The folder must then hold exactly the kept files and new.tif, so the commit leaves no
    // temporary of its own; both lists are sorted because entryList order is not fixed.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept + QStringList{"new.tif"};
    expected.sort();
    QCOMPARE(left, expected);
}

// Runs the tests under a QCoreApplication, with no GUI application created.
QTEST_GUILESS_MAIN(TestTiffWriters)
#include "tst_tiff_writers.moc"
