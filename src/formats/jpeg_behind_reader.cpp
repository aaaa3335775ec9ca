/*
 * Two libjpeg decompressors share one set of coefficient arrays: the reader fills them from the
 * whole file, and the output, opened without the coded data, turns them into pixels. Both are
 * opened and the arrays lent before a row is output. Each side's stop bridge watches the other's
 * failure flag as well as the caller's `stop`.
 */
#include "formats/jpeg_behind_reader.h"

#include <optional>

#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_first_look.h"
#include "formats/jpeg_rows_behind.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {
bool DecodeBehindReader(std::span<const std::uint8_t> data, Picture& picture, const std::atomic<bool>* stop,
                        const FirstLookRequest* look, bool lockstep) {
    // Either part failing stops the other.
    std::atomic<bool> readFailed = false, outputFailed = false;

    // The reader: the file in buffered-image mode, its arrays' pages coming as
    // it writes them (the output gives them back behind it).
    Decompression reader;
    StopBridge readerStop = MakeStopBridge(stop, &outputFailed);
    OpenJob open{&reader.cinfo, data};
    open.progress = &readerStop.manager;
    open.buffered = true;
    open.faultInAhead = false;
    reader.run(OpenStep, open);
    // Checked before `picture` is written to, so the caller can still decode into it from the
    // start.
    if (open.multipleScans || int(reader.cinfo.output_width) != picture.width() ||
        int(reader.cinfo.output_height) != picture.height())
        return false;
    reader.run(StartStep, reader.cinfo);
    if (!UsesHugePageCoefficientArrays(reinterpret_cast<j_common_ptr>(&reader.cinfo))) return false;

    // The output, with the reader's arrays in place of its own.
    Pieces header;
    // Declared after the reader and so destroyed before it: its rows point into the reader's
    // arrays.
    Decompression output;
    StopBridge outputStop = MakeStopBridge(stop, &readFailed);
    if (!OpenToOutputOf(reader.cinfo, output, data, header, &outputStop.manager)) return false;
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&output.cinfo));

    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    RowsJob pass{&output.cinfo, rows.data()};
    output.run(StartOutputStep, pass);
    BehindPass behind{&output, &pass, &picture, look, FirstLookRows(look, output.cinfo.output_height)};
    const JDIMENSION step = RowsPerIMCURow(output.cinfo), height = output.cinfo.output_height;

    if (lockstep) {
        ConsumeJob read{&reader.cinfo};
        read.oneRow = true;
        while (!read.ended) {
            reader.run(ConsumeStep, read);
            OutputRowsTo(behind, RowsOutputBehind(reader.cinfo.input_iMCU_row, read.ended, step, height));
        }
    } else {
        ScanProgress progress;
        ConsumeJob read{&reader.cinfo, false, &progress, 1};
        OutputBehindReader(behind, progress, readFailed, outputFailed, [&] {
            reader.run(ConsumeStep, read);
            return true;
        });
    }
    // The pass is closed first, since jpeg_finish_decompress refuses an object whose output pass
    // is open. The reader finishes last: that frees its image pool, which unmaps the arrays lent
    // to the output.
    output.run(FinishOutputStep, output.cinfo);
    output.run(FinishStep, output.cinfo);
    reader.run(FinishStep, reader.cinfo);
    return true;
}

}  // namespace kadrix::jpeg
