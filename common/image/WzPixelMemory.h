#pragma once
// Memory for large pixel buffers (rasters, display copies of a picture).
//
// A buffer's pages are mapped one by one as it is first written. On a virtual machine each such
// fault of a 4 KB page costs around 10 µs, so filling a 13 MB picture spends some 40 ms in page
// faults; with 2 MB pages it spends about 2 ms. Large buffers therefore ask the kernel for 2 MB
// pages (transparent huge pages on request, where the system offers them) before they are filled.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace WzPixelMemory {

// Buffers from this size on get the advice; smaller ones are not worth a system call.
constexpr size_t kLargeBytes = size_t(4) << 20;

// Asks for 2 MB pages behind the whole 2 MB blocks inside [data, data + bytes) that have not been
// written yet. Does nothing for small buffers or where the system has no such pages.
void adviseLarge(void *data, size_t bytes);

// `bytes` uninitialised bytes with that advice; null when memory is short.
std::unique_ptr<uint8_t[]> allocate(size_t bytes);

} // namespace WzPixelMemory
