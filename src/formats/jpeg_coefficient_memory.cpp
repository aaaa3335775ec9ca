#include "formats/jpeg_coefficient_memory.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <cstdint>

#include "base/huge_pages.h"

namespace kadrix {
namespace {

// One virtual coefficient array, held whole in one mapping. libjpeg sees it
// only through the methods below: its jvirt_barray_ptr is opaque outside the
// memory manager.
struct CoefficientArray {
    JBLOCKARRAY rows;  // null until realized
    void* mapping;
    std::size_t mappedBytes;
    JDIMENSION rowCount;
    JDIMENSION blocksPerRow;
    JDIMENSION maxAccess;
    // Rows from here on were never handed out for writing, so they still hold
    // the mapping's zeros: the state libjpeg's own manager keeps as
    // first_undef_row, with the same checks.
    JDIMENSION firstUnwrittenRow;
    bool preZero;
    CoefficientArray* next;
};

// Lives in libjpeg's permanent pool; client_data points at it.
struct HugePageArrays {
    jpeg_memory_mgr library;  // libjpeg's own methods, which do everything else
    CoefficientArray* arrays;
};

HugePageArrays& StateOf(j_common_ptr cinfo) { return *static_cast<HugePageArrays*>(cinfo->client_data); }

CoefficientArray& ArrayOf(jvirt_barray_ptr array) { return *reinterpret_cast<CoefficientArray*>(array); }

void UnmapAll(HugePageArrays& state) {
    for (CoefficientArray* a = state.arrays; a != nullptr; a = a->next) {
        UnmapHugePages(a->mapping, a->mappedBytes);
        a->mapping = nullptr;
        a->rows = nullptr;
    }
    state.arrays = nullptr;
}

extern "C" jvirt_barray_ptr RequestArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                         JDIMENSION rowCount, JDIMENSION maxAccess) {
    // Only image-lifetime virtual arrays exist in libjpeg.
    if (pool != JPOOL_IMAGE) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    HugePageArrays& state = StateOf(cinfo);
    auto* array =
        static_cast<CoefficientArray*>(cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, sizeof(CoefficientArray)));
    *array = {nullptr, nullptr, 0, rowCount, blocksPerRow, maxAccess, 0, preZero != FALSE, state.arrays};
    state.arrays = array;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

extern "C" void RealizeArrays(j_common_ptr cinfo) {
    HugePageArrays& state = StateOf(cinfo);
    state.library.realize_virt_arrays(cinfo);  // libjpeg's sample arrays, if any
    for (CoefficientArray* a = state.arrays; a != nullptr; a = a->next) {
        if (a->rows != nullptr) continue;
        const std::size_t rowBytes = std::size_t(a->blocksPerRow) * sizeof(JBLOCK);
        if (a->rowCount != 0 && rowBytes > SIZE_MAX / a->rowCount) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 11);
        // Recorded before anything else may fail, so that the mapping is always unmapped.
        a->mapping = MapHugePages(rowBytes * a->rowCount, a->mappedBytes);
        if (a->mapping == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 4);
        auto rows = static_cast<JBLOCKARRAY>(
            cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, std::size_t(a->rowCount) * sizeof(JBLOCKROW)));
        auto* row = static_cast<JBLOCKROW>(a->mapping);
        for (JDIMENSION y = 0; y < a->rowCount; ++y, row += a->blocksPerRow) rows[y] = row;
        a->rows = rows;
    }
}

// libjpeg's access rules, without its zeroing: the rows are zero until written.
extern "C" JBLOCKARRAY AccessArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                                   JDIMENSION rowCount, boolean writable) {
    CoefficientArray& a = ArrayOf(handle);
    const JDIMENSION endRow = startRow + rowCount;
    if (endRow > a.rowCount || rowCount > a.maxAccess || a.rows == nullptr) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (a.firstUnwrittenRow < endRow) {
        // A writer may not skip rows; a reader may read ahead only into zeroed rows.
        if (a.firstUnwrittenRow < startRow && writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (!a.preZero && !writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (writable) a.firstUnwrittenRow = endRow;
    }
    return a.rows + startRow;
}

extern "C" void FreePool(j_common_ptr cinfo, int pool) {
    HugePageArrays& state = StateOf(cinfo);
    if (pool == JPOOL_IMAGE) UnmapAll(state);
    state.library.free_pool(cinfo, pool);
}

extern "C" void SelfDestruct(j_common_ptr cinfo) {
    HugePageArrays& state = StateOf(cinfo);
    UnmapAll(state);
    const auto destruct = state.library.self_destruct;
    cinfo->client_data = nullptr;
    destruct(cinfo);  // frees the permanent pool, and with it the state
}

}  // namespace

void UseHugePageCoefficientArrays(jpeg_common_struct* cinfo) {
    if (cinfo->mem->max_memory_to_use != 0) return;
    auto* state =
        static_cast<HugePageArrays*>(cinfo->mem->alloc_small(cinfo, JPOOL_PERMANENT, sizeof(HugePageArrays)));
    state->library = *cinfo->mem;
    state->arrays = nullptr;
    cinfo->client_data = state;
    cinfo->mem->request_virt_barray = RequestArray;
    cinfo->mem->realize_virt_arrays = RealizeArrays;
    cinfo->mem->access_virt_barray = AccessArray;
    cinfo->mem->free_pool = FreePool;
    cinfo->mem->self_destruct = SelfDestruct;
}

}  // namespace kadrix
