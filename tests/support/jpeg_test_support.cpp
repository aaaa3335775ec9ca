/*
 * Takes JPEG files apart, and encodes and decodes them with bare libjpeg, to give tests something
 * to compare with. Segments does the parsing; SegmentsOf filters its result and QuantisationTables
 * reads the tables from that. Encoding leaves libjpeg's standard error handler in place, while
 * decoding swaps in one that jumps back, so a broken file gives nullopt instead of ending the
 * process.
 */
#include "support/jpeg_test_support.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <csetjmp>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kadrix::testing {

std::vector<Segment> Segments(const std::vector<std::uint8_t>& jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
    std::vector<Segment> segments{{0xD8, {}}};
    std::size_t i = 2;
    // A file cut short ends the walk, and the segments found until then are still returned.
    while (i + 2 <= jpeg.size() && jpeg[i] == 0xFF) {
        const int marker = jpeg[i + 1];
        if (marker == 0xD9) {
            segments.push_back({marker, {}});
            break;
        }
        if (i + 4 > jpeg.size()) break;
        // The big-endian length counts its own two bytes but not the marker: 00 43 is 67, so the
        // body has 65 bytes and the next marker lies 69 bytes on.
        const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (i + 2 + length > jpeg.size()) break;
        segments.push_back({marker, {jpeg.begin() + std::ptrdiff_t(i + 4), jpeg.begin() + std::ptrdiff_t(i + 2 + length)}});
        i += 2 + length;
        // Leaves i at the next real marker, so the later scans of a progressive file are found
        // too.
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed
            // zero byte nor a restart marker.
            while (i + 1 < jpeg.size() &&
                   !(jpeg[i] == 0xFF && jpeg[i + 1] != 0 && (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7)))
                ++i;
        }
    }
    return segments;
}

std::vector<Segment> SegmentsOf(const std::vector<std::uint8_t>& jpeg, int marker) {
    std::vector<Segment> found;
    for (Segment& s : Segments(jpeg))
        if (s.marker == marker) found.push_back(std::move(s));
    return found;
}

std::vector<std::vector<int>> QuantisationTables(const std::vector<std::uint8_t>& jpeg) {
    // Where each of the 64 entries, stored in zigzag order, lies in the 8 x 8 block.
    static constexpr int kNaturalOfZigzag[64] = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::vector<std::vector<int>> tables;
    for (const Segment& dqt : SegmentsOf(jpeg, 0xDB)) {
        // One segment may hold several tables, each an id byte and 64 entries: a body of 130 bytes
        // gives two.
        for (std::size_t at = 0; at + 65 <= dqt.body.size(); at += 65) {
            // The high four bits give the precision; entries of two bytes would not fit the step
            // of 65.
            if ((dqt.body[at] >> 4) != 0) throw std::runtime_error("16-bit quantisation table");
            std::vector<int> natural(64);
            // For example, z = 2 goes to index 8, the start of the second row.
            for (int z = 0; z < 64; ++z) natural[std::size_t(kNaturalOfZigzag[z])] = dqt.body[at + 1 + std::size_t(z)];
            tables.push_back(natural);
        }
    }
    return tables;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Picture ReadPnm(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    std::istringstream header(std::string(bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(32, std::ptrdiff_t(bytes.size()))));
    std::string magic;
    int width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    // One whitespace byte ends the header: after "P6\n4 2\n255\n" tellg gives 10, the pixels start
    // at 11 and the file must be 11 + 24 = 35 bytes long.
    const std::size_t start = std::size_t(header.tellg()) + 1;
    const int channels = magic == "P6" ? 3 : 1;
    if ((magic != "P6" && magic != "P5") || max != 255 ||
        bytes.size() != start + std::size_t(width) * std::size_t(height) * std::size_t(channels))
        throw std::runtime_error("unexpected PNM " + path);
    Picture picture(width, height);
    const std::uint8_t* p = bytes.data() + start;
    for (std::size_t i = 0; i < picture.pixelCount(); ++i, p += channels)
        picture.data()[i] = channels == 3 ? MakePixel(p[0], p[1], p[2]) : MakePixel(p[0], p[0], p[0]);
    return picture;
}

std::vector<std::uint8_t> LibjpegEncode(const LibjpegInput& input, const std::function<void(void*)>& configure) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself using malloc, hence the free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(input.width);
    cinfo.image_height = JDIMENSION(input.height);
    cinfo.input_components = input.components;
    cinfo.in_color_space = J_COLOR_SPACE(input.inColorSpace);
    // Needs in_color_space set already. configure comes after it, or the defaults would overwrite
    // its changes, and before the start, which fixes the parameters.
    jpeg_set_defaults(&cinfo);
    configure(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(input.width) * std::size_t(input.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(input.samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

struct PlainErrors {
    // Must stay the first member: PlainJumpBack casts the pointer to it back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns.
extern "C" void PlainJumpBack(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<PlainErrors*>(cinfo->err)->jump, 1); }
extern "C" void PlainIgnoreWarning(j_common_ptr, int) {}

// Owned by the caller of RunPlainDecode, so it outlives the jump and can still be cleaned up.
struct PlainDecode {
    jpeg_decompress_struct cinfo{};
    PlainErrors errors{};
    const std::vector<std::uint8_t>* file = nullptr;
    Picture picture;
};

// Plain data only between the jump and its target: no destructor is skipped.
bool RunPlainDecode(PlainDecode& d) {
    if (setjmp(d.errors.jump) != 0) return false;
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, d.file->data(), static_cast<unsigned long>(d.file->size()));
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.dct_method = JDCT_FLOAT;
    d.cinfo.do_fancy_upsampling = TRUE;
    d.cinfo.do_block_smoothing = TRUE;
    // libjpeg turns YCCK into CMYK but neither into BGRA, so the four ink bytes are kept, one
    // Pixel for each set.
    const bool inks = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&d.cinfo);
    // Multiplied in 64 bits so that large dimensions cannot wrap; 10000 x 10000 just passes.
    if (std::uint64_t(d.cinfo.output_width) * d.cinfo.output_height > 100'000'000) return false;
    d.picture.resize(int(d.cinfo.output_width), int(d.cinfo.output_height));
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        // Decodes straight into the picture, as both output formats take four bytes a pixel.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(d.picture.row(int(d.cinfo.output_scanline)));
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

}  // namespace

std::optional<Picture> DecodeWithPlainLibjpeg(const std::vector<std::uint8_t>& file) {
    PlainDecode d;
    d.file = &file;
    d.cinfo.err = jpeg_std_error(&d.errors.manager);
    // Set after jpeg_std_error, which fills in every handler.
    d.errors.manager.error_exit = PlainJumpBack;
    d.errors.manager.emit_message = PlainIgnoreWarning;
    const bool decoded = RunPlainDecode(d);
    // Reached after success and failure alike, so the decoder's memory is released either way.
    jpeg_destroy_decompress(&d.cinfo);
    if (!decoded) return std::nullopt;
    return std::move(d.picture);
}

}  // namespace kadrix::testing
