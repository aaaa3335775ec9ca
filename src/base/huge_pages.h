#pragma once

#include <cstddef>

namespace kadrix {

// Anonymous memory in whole 2 MiB steps, asking for transparent huge pages.
// First touching such memory costs a fraction of what 4 KiB pages cost here,
// and it arrives filled with zeros. Neither call throws, so both may be used
// from inside C library callbacks.

// A mapping of at least `bytes` (at least one step), with its length in
// `mappedBytes`; null when the system refuses it.
void* MapHugePages(std::size_t bytes, std::size_t& mappedBytes) noexcept;
void UnmapHugePages(void* mapping, std::size_t mappedBytes) noexcept;

// Gives back the memory of the whole 2 MiB steps (of the address space)
// inside [start, end) of such a mapping: they read as zeros if touched again.
void ReleaseHugePages(void* start, void* end) noexcept;

}  // namespace kadrix
