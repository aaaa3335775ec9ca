/*
 * Copies the top left corner of a picture being decoded and gives it to the request's show
 * callback before the decode ends. FirstLookRows settles how many rows that takes, zero meaning no
 * look. ShowFirstScan gets the corner through an extra output pass, while ReadRowsLooking splits a
 * normal pass in two and shows what the first part wrote.
 */
#include "formats/jpeg_first_look.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kadrix::jpeg {
namespace {

struct CornerJob {
    jpeg_decompress_struct* cinfo;
    Picture* corner;
    std::vector<Pixel>* buffer;  // kRows rows of the picture's width
    static constexpr JDIMENSION kRows = 16;
};

void ReadCornerStep(CornerJob* job) {
    jpeg_decompress_struct* cinfo = job->cinfo;
    Picture& corner = *job->corner;
    // Scanlines come at the full output width, so they go through the buffer and only the corner's
    // columns are copied on.
    const std::size_t width = cinfo->output_width;
    std::array<JSAMPROW, CornerJob::kRows> rows;
    for (JDIMENSION i = 0; i < CornerJob::kRows; ++i)
        rows[i] = reinterpret_cast<JSAMPROW>(job->buffer->data() + i * width);
    while (cinfo->output_scanline < JDIMENSION(corner.height())) {
        const JDIMENSION first = cinfo->output_scanline;
        const JDIMENSION read =
            jpeg_read_scanlines(cinfo, rows.data(), std::min(CornerJob::kRows, JDIMENSION(corner.height()) - first));
        // Without this, a read that yields no rows would keep the loop turning forever.
        if (read == 0) break;
        for (JDIMENSION i = 0; i < read; ++i)
            std::copy_n(job->buffer->data() + i * width, corner.width(), corner.row(int(first + i)));
    }
}

}  // namespace

JDIMENSION FirstLookRows(const FirstLookRequest* look, JDIMENSION limit) {
    if (look == nullptr || look->height <= 0 || look->width <= 0) return 0;
    // The height is positive here, so the unsigned cast cannot wrap: 300 rows wanted under a limit
    // of 200 give 200.
    return std::min(JDIMENSION(look->height), limit);
}

void ShowCorner(const FirstLookRequest& look, const Picture& picture, JDIMENSION rows, bool final) {
    Picture corner(std::min(look.width, picture.width()), int(rows));
    for (int y = 0; y < corner.height(); ++y) std::copy_n(picture.row(y), corner.width(), corner.row(y));
    look.show(std::move(corner), final);
}

void ShowFirstScan(Decompression& session, const FirstLookRequest& look, JDIMENSION rows) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    Picture corner(std::min(look.width, int(cinfo.output_width)), int(rows));
    std::vector<Pixel> buffer(std::size_t(cinfo.output_width) * CornerJob::kRows);
    CornerJob job{&cinfo, &corner, &buffer};
    RowsJob pass{&cinfo, nullptr};
    session.run(StartOutputStep, pass);
    session.run(ReadCornerStep, job);
    session.run(FinishOutputStep, cinfo);
    look.show(std::move(corner), false);
}

void ReadRowsLooking(Decompression& session, RowsJob& job, const Picture& picture, JDIMENSION end,
                     JDIMENSION lookRows, const FirstLookRequest* look) {
    // Zero rows also stands for a null look, which must not be dereferenced.
    if (lookRows > 0) {
        job.readTo = lookRows;
        session.run(ReadRowsStep, job);
        ShowCorner(*look, picture, lookRows, true);
    }
    job.readTo = end;
    session.run(ReadRowsStep, job);
}

}  // namespace kadrix::jpeg
