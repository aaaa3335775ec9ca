#include "formats/jpeg_codes_behind.h"

#include <array>
#include <optional>

#include "base/fault_in.h"
#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_first_look.h"
#include "formats/jpeg_huffman.h"
#include "formats/jpeg_markers.h"
#include "formats/jpeg_rows_behind.h"
#include "formats/jpeg_scan_progress.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {

bool DecodeCodesBehind(std::span<const std::uint8_t> data, Picture& picture, const std::atomic<bool>* stop,
                       const FirstLookRequest* look, bool lockstep) {
    const std::optional<FirstScan> first = FindFirstScan(data);
    if (!first) return false;
    const std::size_t codedAt = first->codedAt, codedEnd = CodedDataEnd(data, codedAt);
    if (codedEnd + 2 > data.size()) return false;

    // The arrays our decoder writes; libjpeg reads none of the coded data.
    std::atomic<bool> failed = false;
    Decompression owner;
    StopBridge ownerStop = MakeStopBridge(stop, &failed);
    OpenJob open{&owner.cinfo, data};
    open.progress = &ownerStop.manager;
    open.buffered = true;
    // The arrays' pages are faulted in ahead on another core, which spares the
    // reader the kernel's waits, unless that would hold a very large picture's
    // coefficients whole: the output gives them back behind the reader.
    open.faultInAhead = std::uint64_t(picture.width()) * std::uint64_t(picture.height()) <= 128'000'000;
    owner.run(OpenStep, open);
    if (open.multipleScans || int(owner.cinfo.output_width) != picture.width() ||
        int(owner.cinfo.output_height) != picture.height())
        return false;
    owner.run(StartStep, owner.cinfo);
    BaselineScan scan;
    if (!ReadBaselineScan(owner.cinfo, scan)) return false;

    // The output, with the reader's arrays in place of its own.
    Pieces header;
    Decompression output;
    StopBridge outputStop = MakeStopBridge(stop, &failed);
    if (!OpenToOutputOf(owner.cinfo, output, data, header, &outputStop.manager)) return false;
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&output.cinfo));
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    RowsJob pass{&output.cinfo, rows.data()};
    output.run(StartOutputStep, pass);
    BehindPass behind{&output, &pass, &picture, look, FirstLookRows(look, output.cinfo.output_height)};
    const JDIMENSION step = RowsPerIMCURow(output.cinfo), height = output.cinfo.output_height;
    if (scan.mcuRows != output.cinfo.total_iMCU_rows) return false;

    // The reader: every MCU in order, telling the rows it has written; then
    // what follows the scan, read as one decoder reads it after the data.
    const std::span<const std::uint8_t> coded = data.first(codedEnd);
    CodedBits in(coded, codedAt, 0);
    std::int64_t dc[4] = {0, 0, 0, 0};
    std::size_t mcu = 0;
    // Reads up to the end of `rows` MCU rows; false on a fault.
    const auto readRows = [&](std::size_t rowsTo) {
        std::array<JBLOCKROW, 10> target{};
        for (const std::size_t end = std::min(scan.mcus(), rowsTo * scan.mcusPerRow); mcu < end; ++mcu) {
            scan.blocksOf(mcu, target.data());
            if (!DecodeMcu(in, scan.layout, target.data(), dc) || !PredictionsFit(dc)) return false;
        }
        return true;
    };
    Pieces tailPieces;
    Decompression tail;
    StopBridge tailStop = MakeStopBridge(stop, &failed);
    const auto readTail = [&] {
        return OpenToOutput(tail, data, tailPieces, &tailStop.manager, true, data.subspan(codedEnd));
    };

    if (lockstep) {
        bool whole = true;
        for (std::size_t row = 1; row <= scan.mcuRows && whole; ++row) {
            whole = readRows(row);
            if (whole) OutputRowsTo(behind, RowsOutputBehind(JDIMENSION(row), row == scan.mcuRows, step, height));
        }
        if (!whole || !readTail()) return false;
    } else {
        ScanProgress progress;
        const bool read = OutputBehindReader(behind, progress, failed, failed, [&] {
            for (std::size_t row = 1; row <= scan.mcuRows; ++row) {
                if ((stop != nullptr && stop->load(std::memory_order_relaxed)) || failed.load(std::memory_order_relaxed))
                    throw ReadStopped();
                if (!readRows(row)) return false;
                progress.passed(JDIMENSION(row));
            }
            return readTail();
        });
        if (!read) return false;
    }
    output.run(FinishOutputStep, output.cinfo);
    output.run(FinishStep, output.cinfo);
    return true;
}

}  // namespace kadrix::jpeg
