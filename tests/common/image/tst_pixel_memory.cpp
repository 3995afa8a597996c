// Large pixel buffers ask for 2 MB pages before they are filled, and stay what callers expect.
#include "ImageBuffer.h"
#include "WzPixelMemory.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdint>

namespace {

// The "VmFlags" line of the mapping that holds `address`, from /proc/self/smaps.
QByteArray mappingFlags(const void *address)
{
    // Walks /proc/self/smaps, where each mapping's header line ("begin-end perms …") is followed
    // by field lines that include VmFlags. Returns an empty array if the file can't be read or no
    // mapping holds the address.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return QByteArray();
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        // dash > 0 is tested before line.at(0), so an empty line is never indexed. Lines starting
        // with 'V' are kept out of this branch, so the VmFlags line reaches the else.
        if (dash > 0 && space > dash && line.at(0) != 'V') {
            bool okBegin = false, okEnd = false;
            const uintptr_t begin = line.left(dash).toULongLong(&okBegin, 16);
            const uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16);
            // Recomputed at every header line, so only the VmFlags of the mapping that holds the
            // address is returned. The end of the range is exclusive.
            inside = okBegin && okEnd && at >= begin && at < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line;
        }
    }
    return QByteArray();
}

bool hugePagesOnRequest() { return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")); }

const void *firstWholeBlock(const uint8_t *data)
{
    // Rounds up to the next 2 MB boundary, where a large page could start: 0x7f0000123000 becomes
    // 0x7f0000200000, and an aligned address stays as it is.
    constexpr uintptr_t block = uintptr_t(2) << 20;
    return reinterpret_cast<const void *>((reinterpret_cast<uintptr_t>(data) + block - 1) & ~(block - 1));
}

} // namespace

class TestPixelMemory : public QObject
{
    Q_OBJECT
private slots:
    void largeBuffersAskForLargePages();
    void rastersStillStartZeroed();
};

void TestPixelMemory::largeBuffersAskForLargePages()
{
    if (!hugePagesOnRequest())
        QSKIP("this system has no 2 MB pages on request");
    // 13 MB still leaves whole 2 MB blocks inside the buffer after its start has been rounded up
    // by almost 2 MB.
    const size_t bytes = size_t(13) << 20;
    std::unique_ptr<uint8_t[]> buffer = WzPixelMemory::allocate(bytes);
    QVERIFY(buffer);
    const QByteArray flags = mappingFlags(firstWholeBlock(buffer.get()));
    // "hg" marks a mapping advised to use huge pages. The check runs before any byte is written,
    // so it sees the request rather than pages that have already been touched.
    QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
    // Every byte is usable.
    std::fill(buffer.get(), buffer.get() + bytes, uint8_t(0xa5));
    QCOMPARE(buffer[bytes - 1], uint8_t(0xa5));
}

void TestPixelMemory::rastersStillStartZeroed()
{
    quint64 bytes = 0;
    std::unique_ptr<uint8_t[]> raster = ImageBuffer::allocateRaster(3000, 2200, 2, 1, &bytes);
    QVERIFY(raster);
    QCOMPARE(bytes, quint64(3000) * 2200 * 2);
    QVERIFY(std::all_of(raster.get(), raster.get() + bytes, [](uint8_t b) { return b == 0; }));
    if (hugePagesOnRequest())
        QVERIFY(mappingFlags(firstWholeBlock(raster.get())).split(' ').contains("hg"));
}

QTEST_APPLESS_MAIN(TestPixelMemory)
#include "tst_pixel_memory.moc"
