#include "WzPixelMemory.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace WzPixelMemory {

void adviseLarge(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || bytes < kLargeBytes)
        return;
    // madvise works on whole pages: the 2 MB blocks inside the buffer are what can get large pages.
    constexpr uintptr_t block = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + block - 1) & ~(block - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(block - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_HUGEPAGE); // a refusal only costs speed
#else
    (void)data;
    (void)bytes;
#endif
}

std::unique_ptr<uint8_t[]> allocate(size_t bytes)
{
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
    adviseLarge(buffer.get(), bytes);
    return buffer;
}

} // namespace WzPixelMemory
