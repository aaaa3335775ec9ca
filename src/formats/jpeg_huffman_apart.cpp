#include "formats/jpeg_huffman_apart.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "base/fault_in.h"
#include "base/huge_pages.h"
#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_huffman.h"
#include "formats/jpeg_markers.h"
#include "formats/jpeg_part_thread.h"
#include "formats/jpeg_rows_behind.h"
#include "formats/jpeg_scan_progress.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {
namespace {

// What the second decoder records of the MCUs it decodes: where each began,
// with the predictions then, and where it met faults (all before it fell into
// step, in a whole file).
struct Second {
    std::vector<std::uint64_t> starts, ends;
    std::vector<std::array<std::int64_t, 4>> predictions;
    std::vector<std::uint64_t> faults;
    std::atomic<std::size_t> recorded{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> stop{false};
};

// The second decoder, from byte `from` (that is `index` without stuffing) to
// the end of the coded data, into `staging`, an MCU after another.
void DecodeFromTheMiddle(std::span<const std::uint8_t> coded, std::size_t from, std::uint64_t index, const BaselineScan& scan,
                         JBLOCK* staging, Second& second, const std::atomic<bool>* userStop) {
    CodedBits in(coded, from, index);
    std::int64_t dc[4] = {0, 0, 0, 0};
    const int blocks = scan.layout.blocks;
    std::array<JBLOCKROW, 10> slot{};
    for (std::size_t mcu = 0; mcu < scan.mcus();) {
        if ((mcu & 255) == 0 && (second.stop.load(std::memory_order_relaxed) ||
                                 (userStop != nullptr && userStop->load(std::memory_order_relaxed))))
            break;
        in.fill();
        second.starts[mcu] = in.position();
        std::copy_n(dc, 4, second.predictions[mcu].begin());
        for (int b = 0; b < blocks; ++b) slot[std::size_t(b)] = staging + mcu * std::size_t(blocks) + std::size_t(b);
        if (DecodeMcu(in, scan.layout, slot.data(), dc)) {
            second.ends[mcu] = in.position();
            second.recorded.store(++mcu, std::memory_order_release);
            continue;
        }
        // Not in step with the codes yet (or the data is over): this MCU's
        // blocks are cleared, and the next begins a bit further on.
        second.faults.push_back(second.starts[mcu]);
        std::memset(staging + mcu * std::size_t(blocks), 0, std::size_t(blocks) * sizeof(JBLOCK));
        if (in.overrun()) break;
        in.fill();
        in.take(1);
    }
    second.ended.store(true, std::memory_order_release);
}

// Where the second decoder starts: about the middle, not on a stuffed byte;
// and that byte's index without stuffing.
std::pair<std::size_t, std::uint64_t> Middle(std::span<const std::uint8_t> data, std::size_t codedAt,
                                             std::size_t codedEnd) {
    // A little past the middle: the second thread also puts its share in place.
    std::size_t from = codedAt + (codedEnd - codedAt) * 13 / 25;
    while (from < codedEnd && data[from - 1] == 0xFF) ++from;
    std::uint64_t stuffed = 0;
    for (std::size_t at = codedAt; at + 1 < from;) {
        const void* found = std::memchr(data.data() + at, 0xFF, from - 1 - at);
        if (found == nullptr) break;
        at = std::size_t(static_cast<const std::uint8_t*>(found) - data.data());
        if (data[at + 1] == 0) ++stuffed;
        at += 2;
    }
    return {from, std::uint64_t(from - codedAt) - stuffed};
}

struct Staging {
    void* mapping = nullptr;
    std::size_t bytes = 0;
    ~Staging() {
        if (mapping != nullptr) UnmapHugePages(mapping, bytes);
    }
};

}  // namespace

bool DecodeHuffmanApart(std::span<const std::uint8_t> data, Picture& picture, const std::atomic<bool>* stop,
                        bool anySize) {
    const std::optional<FirstScan> first = FindFirstScan(data);
    if (!first) return false;
    const std::size_t codedAt = first->codedAt, codedEnd = CodedDataEnd(data, codedAt);
    // A file that ends inside its coded data is left to libjpeg, which pads it.
    if (codedEnd + 2 > data.size() || codedEnd - codedAt < (anySize ? 2 : kWorthOurDecoder)) return false;

    // The arrays the coefficients go to; nothing of the coded data is read by libjpeg.
    Decompression owner;
    StopBridge ownerStop = MakeStopBridge(stop);
    OpenJob open{&owner.cinfo, data};
    open.progress = &ownerStop.manager;
    open.buffered = true;
    owner.run(OpenStep, open);
    if (open.multipleScans || int(owner.cinfo.output_width) != picture.width() ||
        int(owner.cinfo.output_height) != picture.height())
        return false;
    owner.run(StartStep, owner.cinfo);
    BaselineScan scanned;
    if (!ReadBaselineScan(owner.cinfo, scanned)) return false;
    const BaselineScan* scan = &scanned;
    // The two outputs. The lower one, opened once the coded data is decoded
    // whole, reads what follows the scan, as one decoder would after it.
    std::atomic<bool> failed = false;
    Pieces upperPieces, lowerPieces;
    Decompression upper, lower;
    StopBridge upperStop = MakeStopBridge(stop, &failed), lowerStop = MakeStopBridge(stop, &failed);
    const auto openToOutput = [&](Decompression& output, Pieces& pieces, StopBridge& bridge,
                                  std::span<const std::uint8_t> after) {
        return OpenToOutputOf(owner.cinfo, output, data, pieces, &bridge.manager, after);
    };
    const jpeg_decompress_struct& cinfo = owner.cinfo;
    const JDIMENSION step = RowsPerIMCURow(cinfo), height = cinfo.output_height, iMCURows = cinfo.total_iMCU_rows;
    if (scan->mcuRows != iMCURows) return false;

    const std::size_t mcus = scan->mcus(), blocks = std::size_t(scan->layout.blocks);
    Staging staging;
    staging.mapping = MapHugePages(mcus * blocks * sizeof(JBLOCK), staging.bytes);
    if (staging.mapping == nullptr) return false;
    auto* staged = static_cast<JBLOCK*>(staging.mapping);
    // The second's share of it is faulted in on another core, meeting it from the end.
    const BackgroundFaultIn faultIn(
        FaultInRegion{staging.mapping, std::min(staging.bytes, (mcus * 11 / 20 + 1) * blocks * sizeof(JBLOCK)), true});
    Second second;
    second.starts.resize(mcus);
    second.ends.resize(mcus);
    second.predictions.resize(mcus);
    // Not a structured binding: a lambda below takes these.
    const std::pair<std::size_t, std::uint64_t> split = Middle(data, codedAt, codedEnd);
    const std::size_t middle = split.first;
    const std::uint64_t middleIndex = split.second;
    const std::span<const std::uint8_t> coded = data.first(codedEnd);

    // What the first decoder finds, for the second's thread to put its share in place and output it.
    struct Found {
        bool decided = false;
        bool decodedWhole = false;  // the first decoder met no fault
        bool inStep = false;
        std::size_t slot = 0, mcu = 0;  // the second's slot that is the first's MCU
        std::array<std::int64_t, 4> shift{};
        JDIMENSION lowerFrom = 0;
    };
    Shared<Found> found;
    Shared<bool> placed(false);
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    const auto secondThread = [&] {
        DecodeFromTheMiddle(coded, middle, middleIndex, *scan, staged, second, stop);
        // While the first decoder goes on: the lower output, which reads what
        // follows the scan. What it meets there counts only if the coded data
        // proves whole, as one decoder meets it only after that data.
        bool lowerOpen = false;
        std::exception_ptr lowerFailure;
        try {
            lowerOpen = openToOutput(lower, lowerPieces, lowerStop, data.subspan(codedEnd));
        } catch (...) {
            lowerFailure = std::current_exception();
        }
        const Found f = found.await([](const Found& value) { return value.decided; });
        if (!f.decodedWhole) return false;
        if (!f.inStep) {
            if (lowerFailure) std::rethrow_exception(lowerFailure);
            return lowerOpen;
        }
        const std::size_t recorded = second.recorded.load(std::memory_order_acquire);
        const std::size_t needed = mcus - f.mcu;
        // Whole from where the two fell into step: every MCU decoded, no fault among them.
        bool whole = f.slot + needed <= recorded;
        const std::uint64_t from = second.starts[f.slot];
        const std::uint64_t to = whole ? second.ends[f.slot + needed - 1] : 0;
        for (const std::uint64_t fault : second.faults) whole = whole && (fault < from || fault >= to);
        for (std::size_t i = 0; whole && i <= needed && f.slot + i < recorded; ++i) {
            std::int64_t dc[4];
            for (int c = 0; c < 4; ++c) dc[c] = second.predictions[f.slot + i][std::size_t(c)] + f.shift[std::size_t(c)];
            whole = PredictionsFit(dc);
        }
        if (!whole) {
            placed.update([](bool& value) { value = true; });
            return false;
        }
        std::array<JBLOCKROW, 10> target{};
        for (std::size_t i = 0; i < needed; ++i) {
            scan->blocksOf(f.mcu + i, target.data());
            const JBLOCK* source = staged + (f.slot + i) * blocks;
            for (std::size_t b = 0; b < blocks; ++b) {
                JCOEF* block = *target[b];
                std::memcpy(block, source[b], sizeof(JBLOCK));
                // libjpeg keeps a DC coefficient as the low 16 bits of its prediction.
                const int c = scan->layout.component[b];
                block[0] = JCOEF(std::uint16_t(std::uint16_t(block[0]) + std::uint16_t(f.shift[std::size_t(c)])));
            }
        }
        // The staged copy goes before the picture's pages come.
        UnmapHugePages(staging.mapping, staging.bytes);
        staging.mapping = nullptr;
        placed.update([](bool& value) { value = true; });
        if (lowerFailure) std::rethrow_exception(lowerFailure);
        if (!lowerOpen) return false;
        ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&lower.cinfo), f.lowerFrom / step + 1, iMCURows,
                                     iMCURows);
        RowsJob pass{&lower.cinfo, rows.data() + f.lowerFrom, f.lowerFrom, height};
        lower.run(StartOutputStep, pass);
        lower.run(ReadRowsStep, pass);
        lower.run(FinishOutputStep, lower.cinfo);
        lower.run(FinishStep, lower.cinfo);
        return true;
    };
    PartThread secondPart(secondThread, failed);

    // The first decoder, from the start, until it reaches a bit where the second began an MCU.
    RowsJob pass{&upper.cinfo, rows.data()};
    bool ok = true;
    Found f;
    try {
        // Opened while the second thread begins its share.
        if (!openToOutput(upper, upperPieces, upperStop, {})) {
            second.stop = true;
            found.update([](Found& value) { value.decided = true; });
            secondPart.join();
            return false;
        }
        upper.run(StartOutputStep, pass);
        BehindPass behind{&upper, &pass, &picture};
        CodedBits in(coded, codedAt, 0);
        std::int64_t dc[4] = {0, 0, 0, 0};
        std::array<JBLOCKROW, 10> target{};
        const std::uint64_t secondFrom = middleIndex * 8;
        std::size_t slot = 0;
        bool alone = false;  // the second has nothing more to offer
        std::size_t mcu = 0;
        for (; mcu < mcus; ++mcu) {
            in.fill();
            const std::uint64_t at = in.position();
            if (!alone && at >= secondFrom) {
                for (;;) {
                    const std::size_t recorded = second.recorded.load(std::memory_order_acquire);
                    while (slot < recorded && second.starts[slot] < at) ++slot;
                    if (slot < recorded) break;
                    if (second.ended.load(std::memory_order_acquire) &&
                        slot >= second.recorded.load(std::memory_order_acquire)) {
                        alone = true;
                        break;
                    }
                    std::this_thread::yield();
                }
                if (!alone && second.starts[slot] == at) break;
            }
            scan->blocksOf(mcu, target.data());
            if (!DecodeMcu(in, scan->layout, target.data(), dc) || !PredictionsFit(dc)) {
                ok = false;
                break;
            }
            if ((mcu + 1) % scan->mcusPerRow == 0 && stop != nullptr && stop->load(std::memory_order_relaxed))
                throw ReadStopped();
        }
        f.decided = true;
        f.decodedWhole = ok;
        if (ok && mcu < mcus) {
            f.inStep = true;
            f.slot = slot;
            f.mcu = mcu;
            for (int c = 0; c < 4; ++c)
                f.shift[std::size_t(c)] = dc[c] - second.predictions[slot][std::size_t(c)];
            // The upper output's rows end where the lower's begin, two iMCU
            // rows below the one the two decoders share.
            const JDIMENSION shared = JDIMENSION(mcu / scan->mcusPerRow);
            f.lowerFrom = std::min(height, std::max((shared + 2) * step, height / 2 / step * step));
        }
        if (!f.inStep) second.stop = true;
        found.update([&](Found& value) { value = f; });
        if (!ok) {
            secondPart.join();
            return false;
        }
        if (!f.inStep) {
            // The first decoded every MCU: the second's were not needed. What
            // follows the scan, read by the lower output, may still fail the file.
            if (!secondPart.join()) {
                if (secondPart.failure()) std::rethrow_exception(secondPart.failure());
                return false;
            }
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&upper.cinfo));
            OutputRowsTo(behind, height);
        } else {
            // Its own rows first, then, once the second's share is in place,
            // those down to the lower output's.
            const JDIMENSION shared = JDIMENSION(f.mcu / scan->mcusPerRow);
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&upper.cinfo), 0, f.lowerFrom / step - 1,
                                         iMCURows);
            if (shared >= 1) OutputRowsTo(behind, (shared - 1) * step);
            placed.await([](bool value) { return value; });
            if (!secondPart.join()) {
                if (secondPart.failure()) std::rethrow_exception(secondPart.failure());
                return false;
            }
            OutputRowsTo(behind, f.lowerFrom);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        failed = true;
        second.stop = true;
        found.update([&](Found& value) { value.decided = true; });
        secondPart.join();
        // Stopped because the second thread failed (what follows the scan is
        // bad, say), unless a stop was asked for: the failure is the second's.
        const bool stopAsked = stop != nullptr && stop->load();
        if (IsReadStopped(failure) && !stopAsked && secondPart.failure()) std::rethrow_exception(secondPart.failure());
        std::rethrow_exception(failure);
    }
    upper.run(FinishOutputStep, upper.cinfo);
    upper.run(FinishStep, upper.cinfo);
    return true;
}

}  // namespace kadrix::jpeg
