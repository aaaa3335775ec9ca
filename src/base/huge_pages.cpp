/*
 * Maps anonymous memory in lengths rounded up to whole 2 MiB steps, and can give back steps inside
 * a mapping while the mapping itself stays.
 */
#include "base/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace kadrix {
namespace {

constexpr std::size_t kHugePage = 2u << 20;

}  // namespace

void* MapHugePages(std::size_t bytes, std::size_t& mappedBytes) noexcept {
    mappedBytes = 0;
    // Beyond this limit the rounding up below would wrap around to a small length.
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    const std::size_t mapped = bytes == 0 ? kHugePage : (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    madvise(p, mapped, MADV_HUGEPAGE);
    mappedBytes = mapped;
    return p;
}

void UnmapHugePages(void* mapping, std::size_t mappedBytes) noexcept {
    if (mapping != nullptr) munmap(mapping, mappedBytes);
}

void ReleaseHugePages(void* start, void* end) noexcept {
    // The start rounds up and the end down, so bytes outside the range are kept: 1 MiB to 5 MiB
    // releases only 2 to 4 MiB.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / kHugePage * kHugePage;
    if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace kadrix
