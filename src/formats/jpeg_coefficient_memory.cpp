#include "formats/jpeg_coefficient_memory.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>

#include "base/huge_pages.h"

namespace kadrix {
namespace {

// One virtual coefficient array, held whole in memory. libjpeg sees it only
// through the methods below: its jvirt_barray_ptr is opaque outside the memory
// manager.
struct CoefficientArray {
    JBLOCKARRAY rows;  // null until realized
    // The arrays realized together share one mapping, owned by one of them.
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
    // Under ReleaseCoefficientRowsAsRead: the first row this decompressor read
    // since, and the rows up to which it gave their memory back.
    std::optional<JDIMENSION> readFrom;
    JDIMENSION releasedTo;
    CoefficientArray* next;
};

// Lives in libjpeg's permanent pool; client_data points at it.
struct HugePageArrays {
    jpeg_memory_mgr library;  // libjpeg's own methods, which do everything else
    CoefficientArray* arrays;
    // The arrays are another decompressor's, lent once it has read them
    // (LendCoefficientArrays); nothing is mapped here.
    bool borrows;
    // Whose arrays a borrower writes and reads from the start; none: it is lent them later.
    const HugePageArrays* lender;
    bool releaseAsRead;
    // Only rows from releaseFrom / releaseOf to releaseBefore / releaseOf of
    // each array's go (all when releaseOf is 0): the others another
    // decompressor reads.
    JDIMENSION releaseFrom, releaseBefore, releaseOf;
    bool faultInAhead;
    BackgroundFaultIn* faultIn;  // in faultInSpace while it runs
    alignas(BackgroundFaultIn) unsigned char faultInSpace[sizeof(BackgroundFaultIn)];
};

HugePageArrays& StateOf(j_common_ptr cinfo) { return *static_cast<HugePageArrays*>(cinfo->client_data); }

CoefficientArray& ArrayOf(jvirt_barray_ptr array) { return *reinterpret_cast<CoefficientArray*>(array); }

void UnmapAll(HugePageArrays& state) {
    if (state.faultIn != nullptr) {
        state.faultIn->~BackgroundFaultIn();  // waits for its thread
        state.faultIn = nullptr;
    }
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
    *array = {nullptr, nullptr, 0, rowCount, blocksPerRow, maxAccess, 0, preZero != FALSE, std::nullopt, 0, state.arrays};
    state.arrays = array;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

std::size_t BytesOf(const CoefficientArray& a) {
    return std::size_t(a.blocksPerRow) * std::size_t(a.rowCount) * sizeof(JBLOCK);
}

// A borrower's arrays before they are lent: every row of one is the same
// scratch row, where the little its own reading writes lands.
void RealizeScratchRows(j_common_ptr cinfo, HugePageArrays& state) {
    for (CoefficientArray* a = state.arrays; a != nullptr; a = a->next) {
        if (a->rows != nullptr) continue;
        auto* scratch = static_cast<JBLOCKROW>(
            cinfo->mem->alloc_large(cinfo, JPOOL_IMAGE, std::size_t(a->blocksPerRow) * sizeof(JBLOCK)));
        auto rows = static_cast<JBLOCKARRAY>(
            cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, std::size_t(a->rowCount) * sizeof(JBLOCKROW)));
        for (JDIMENSION y = 0; y < a->rowCount; ++y) rows[y] = scratch;
        a->rows = rows;
    }
}

// A borrower's arrays made the lender's own, as libjpeg asks for them.
void RealizeLentRows(j_common_ptr cinfo, HugePageArrays& state) {
    const CoefficientArray* from = state.lender->arrays;
    for (CoefficientArray* a = state.arrays; a != nullptr; a = a->next, from = from->next) {
        if (from == nullptr || from->rows == nullptr || from->rowCount != a->rowCount ||
            from->blocksPerRow != a->blocksPerRow)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (a->rows != nullptr) continue;
        auto rows = static_cast<JBLOCKARRAY>(
            cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, std::size_t(a->rowCount) * sizeof(JBLOCKROW)));
        for (JDIMENSION y = 0; y < a->rowCount; ++y) rows[y] = from->rows[y];
        a->rows = rows;
    }
}

extern "C" void RealizeArrays(j_common_ptr cinfo) {
    HugePageArrays& state = StateOf(cinfo);
    state.library.realize_virt_arrays(cinfo);  // libjpeg's sample arrays, if any
    if (state.borrows) {
        if (state.lender != nullptr)
            RealizeLentRows(cinfo, state);
        else
            RealizeScratchRows(cinfo, state);
        return;
    }
    // A JPEG's sides are at most 65500 pixels, so neither an array's size nor
    // their sum overflows a 64-bit size.
    std::size_t total = 0;
    CoefficientArray* owner = nullptr;
    for (CoefficientArray* a = state.arrays; a != nullptr; a = a->next)
        if (a->rows == nullptr) total += BytesOf(*a), owner = a;
    if (owner == nullptr) return;
    // Recorded before anything else may fail, so that the mapping is always unmapped.
    owner->mapping = MapHugePages(total, owner->mappedBytes);
    if (owner->mapping == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 4);
    auto* next = static_cast<JBLOCKROW>(owner->mapping);
    for (CoefficientArray* a = state.arrays; a != nullptr; a = a->next) {
        if (a->rows != nullptr) continue;
        auto rows = static_cast<JBLOCKARRAY>(
            cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, std::size_t(a->rowCount) * sizeof(JBLOCKROW)));
        for (JDIMENSION y = 0; y < a->rowCount; ++y, next += a->blocksPerRow) rows[y] = next;
        a->rows = rows;
    }
    // The first scan fills the arrays from the front; the thread meets it from the end.
    if (state.faultIn == nullptr && state.faultInAhead)
        state.faultIn = new (state.faultInSpace)
            BackgroundFaultIn(FaultInRegion{owner->mapping, owner->mappedBytes, true});
}

// An output pass reads the arrays' rows in order, each once: the rows it has
// passed, from the first it read, are given back, within the bounds that keep
// the rows another decompressor reads. Their pages lie in order in the
// mapping, and only whole huge pages among them go, so that no row outside
// is touched.
void ReleaseRowsBefore(const HugePageArrays& state, CoefficientArray& a, JDIMENSION row) {
    if (state.releaseOf != 0) {
        const auto share = [&](JDIMENSION iMCURow) {
            return JDIMENSION(std::min<std::uint64_t>(a.rowCount, std::uint64_t(a.rowCount) * iMCURow / state.releaseOf));
        };
        row = std::min(row, share(state.releaseBefore));
        if (row < share(state.releaseFrom)) return;
        if (!a.readFrom) a.readFrom = a.releasedTo = share(state.releaseFrom);
    }
    if (!a.readFrom) a.readFrom = a.releasedTo = row;
    if (row <= a.releasedTo + 8 || a.blocksPerRow == 0) return;
    ReleaseHugePages(a.rows[*a.readFrom], a.rows[row]);
    a.releasedTo = row;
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
    if (!writable && StateOf(cinfo).releaseAsRead) ReleaseRowsBefore(StateOf(cinfo), a, startRow);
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

void UseHugePageCoefficientArrays(jpeg_common_struct* cinfo, bool faultInAhead) {
    if (cinfo->mem->max_memory_to_use != 0) return;
    auto* state =
        static_cast<HugePageArrays*>(cinfo->mem->alloc_small(cinfo, JPOOL_PERMANENT, sizeof(HugePageArrays)));
    state->library = *cinfo->mem;
    state->arrays = nullptr;
    state->faultIn = nullptr;
    state->borrows = false;
    state->lender = nullptr;
    state->releaseAsRead = false;
    state->releaseFrom = state->releaseBefore = state->releaseOf = 0;
    state->faultInAhead = faultInAhead;
    cinfo->client_data = state;
    cinfo->mem->request_virt_barray = RequestArray;
    cinfo->mem->realize_virt_arrays = RealizeArrays;
    cinfo->mem->access_virt_barray = AccessArray;
    cinfo->mem->free_pool = FreePool;
    cinfo->mem->self_destruct = SelfDestruct;
}

bool UsesHugePageCoefficientArrays(const jpeg_common_struct* cinfo) {
    return cinfo->client_data != nullptr && cinfo->mem->realize_virt_arrays == RealizeArrays;
}

JBLOCKROW* CoefficientRowsOf(const jpeg_common_struct* cinfo, int component) {
    if (!UsesHugePageCoefficientArrays(cinfo)) return nullptr;
    const auto& state = *static_cast<const HugePageArrays*>(cinfo->client_data);
    int count = 0;
    for (const CoefficientArray* a = state.arrays; a != nullptr; a = a->next) ++count;
    // The list holds the latest request first.
    const CoefficientArray* a = state.arrays;
    for (int i = count - 1; a != nullptr && i > component; --i) a = a->next;
    return a != nullptr && component >= 0 && component < count ? a->rows : nullptr;
}

void ReleaseCoefficientRowsAsRead(jpeg_common_struct* cinfo, JDIMENSION fromIMCURow, JDIMENSION beforeIMCURow,
                                  JDIMENSION iMCURows) {
    if (!UsesHugePageCoefficientArrays(cinfo)) return;
    HugePageArrays& state = StateOf(cinfo);
    state.releaseAsRead = true;
    state.releaseFrom = fromIMCURow;
    state.releaseBefore = beforeIMCURow;
    state.releaseOf = iMCURows;
}

bool BorrowCoefficientArrays(jpeg_common_struct* cinfo, const jpeg_common_struct* from) {
    if (!UsesHugePageCoefficientArrays(cinfo)) return false;
    if (from != nullptr && !UsesHugePageCoefficientArrays(from)) return false;
    HugePageArrays& state = StateOf(cinfo);
    state.borrows = true;
    state.lender = from != nullptr ? static_cast<const HugePageArrays*>(from->client_data) : nullptr;
    return true;
}

bool LendCoefficientArrays(const jpeg_common_struct* owner, jpeg_common_struct* borrower) {
    if (!UsesHugePageCoefficientArrays(owner) || !UsesHugePageCoefficientArrays(borrower)) return false;
    auto& from = *static_cast<const HugePageArrays*>(owner->client_data);
    auto& to = *static_cast<HugePageArrays*>(borrower->client_data);
    if (!to.borrows || to.lender != nullptr) return false;
    // Both requested the same arrays in the same order, or the files differ.
    const CoefficientArray* a = from.arrays;
    CoefficientArray* b = to.arrays;
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
        if (a->rowCount != b->rowCount || a->blocksPerRow != b->blocksPerRow || a->rows == nullptr ||
            b->rows == nullptr)
            return false;
    if (a != nullptr || b != nullptr) return false;
    for (a = from.arrays, b = to.arrays; a != nullptr; a = a->next, b = b->next) {
        for (JDIMENSION y = 0; y < a->rowCount; ++y) b->rows[y] = a->rows[y];
        b->firstUnwrittenRow = b->rowCount;
    }
    return true;
}


}  // namespace kadrix
