/*
 * Decodes baseline Huffman data one MCU at a time, from tables and a block layout taken out of a
 * started libjpeg decompressor. ReadBaselineScan has BuildHuffmanTable expand each component's
 * tables and must succeed before DecodeMcu uses the layout. DecodeMcu reads symbols and their
 * values through Next, which falls back to DecodeLong for codes the look-up cannot hold. The
 * caller keeps the DC predictions between MCUs and has PredictionsFit check them.
 */
#include "formats/jpeg_huffman.h"

#include <limits>
#include <optional>

#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_markers.h"

namespace kadrix::jpeg {
namespace {

// Where the k-th coefficient in coded order goes in a block.
constexpr std::array<std::uint8_t, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A value of s bits as the coder stores it: the lower half stands for negatives.
inline int Extend(std::uint32_t bits, int s) {
    // With s = 3, bits 010 are 2, below 4, and give 2 - 8 + 1 = -5, while 101 stays 5. A size of 0
    // must not come here, as the shift would be by -1.
    return bits < (1u << (s - 1)) ? int(bits) - (1 << s) + 1 : int(bits);
}

constexpr std::uint32_t kIncluded = 1u << 13;

// A code longer than the look-up: its symbol, or -1 for bits no code begins.
[[gnu::noinline]] int DecodeLong(CodedBits& in, const HuffmanTable& table) {
    // Bits are only peeked until a length matches, so a failed search takes nothing. A length
    // without codes has -1 as its largest and so never matches.
    for (int length = HuffmanTable::kLook + 1; length <= 16; ++length) {
        const std::int32_t code = std::int32_t(in.peek(length));
        if (code <= table.maxCode[std::size_t(length)]) {
            in.take(length);
            return table.values[std::size_t(code + table.valueOffset[std::size_t(length)]) & 0xFF];
        }
    }
    return -1;
}

// The next symbol and its value: false for bits no code begins.
inline bool Next(CodedBits& in, const HuffmanTable& table, int& symbol, int& value) {
    // The caller must have filled the buffer, as nothing here refills it between the code and its
    // value. A zero entry means that no code of up to kLook bits begins these bits.
    const std::uint32_t entry = table.fast[in.peek(HuffmanTable::kLook)];
    if (entry & kIncluded) [[likely]] {
        in.take(int(entry & 31));
        symbol = int(entry >> 5) & 0xFF;
        value = std::int16_t(entry >> 16);
        return true;
    }
    // The code fits the look-up but its value bits do not, so only the code's length is taken here
    // and the value is read below.
    if (entry != 0) {
        in.take(int(entry & 31));
        symbol = int(entry >> 5) & 0xFF;
    } else {
        symbol = DecodeLong(in, table);
        if (symbol < 0) return false;
    }
    // A DC symbol is itself the size; an AC symbol such as 0x52 is a run of 5 zeros and a size of
    // 2.
    const int size = table.dc ? symbol : symbol & 15;
    value = size == 0 ? 0 : Extend(in.take(size), size);
    return true;
}

}  // namespace

bool BuildHuffmanTable(const JHUFF_TBL& from, bool dc, HuffmanTable& to) {
    to = HuffmanTable{};
    to.dc = dc;
    int count = 0;
    for (int length = 1; length <= 16; ++length) count += from.bits[length];
    // Up to 256 symbols keeps every index into huffval and values in range.
    if (count > 256) return false;
    std::copy(std::begin(from.huffval), std::end(from.huffval), to.values.begin());
    constexpr int kLook = HuffmanTable::kLook;
    // Canonical codes: each length's codes follow the shorter ones', doubled.
    std::int32_t code = 0;
    int symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = from.bits[length];
        if (n == 0) {
            to.maxCode[std::size_t(length)] = -1;
        } else {
            // Added to a code, this gives its symbol's index. With one code of 2 bits and five of
            // 3, the 3-bit codes start at 2 and symbol 1, so the offset is -1 and code 110 finds
            // values[5].
            to.valueOffset[std::size_t(length)] = symbol - code;
            for (int i = 0; i < n; ++i, ++code, ++symbol) {
                // More codes than the length has room for; going on would also write past the end
                // of the look-up.
                if (code >= (1 << length)) return false;
                if (length > kLook) continue;
                const int value = from.huffval[symbol];
                const int size = dc ? value : value & 15;
                if (dc && size > 15) return false;
                const int spare = kLook - length;
                // Each setting of the bits after the code gets an entry. For the 3-bit AC code 110
                // with size 2, spare is 8, so 256 entries are filled; where the top two bits of
                // fill are 01, the value is -2 and 5 bits are taken in one step.
                for (int fill = 0; fill < (1 << spare); ++fill) {
                    std::uint32_t entry = std::uint32_t(length) | std::uint32_t(value) << 5;
                    if (length + size <= kLook) {
                        // The value bits follow the code within the look-up.
                        const int bits = size == 0 ? 0 : (fill >> (spare - size)) & ((1 << size) - 1);
                        const int extended = size == 0 ? 0 : Extend(std::uint32_t(bits), size);
                        entry = std::uint32_t(length + size) | std::uint32_t(value) << 5 | kIncluded |
                                std::uint32_t(std::uint16_t(extended)) << 16;
                    }
                    to.fast[std::size_t((code << spare) | fill)] = entry;
                }
            }
            to.maxCode[std::size_t(length)] = code - 1;
        }
        code <<= 1;
    }
    to.maxCode[17] = 0x7FFFFFFF;
    return true;
}

// On false, the blocks and predictions may already be partly changed, so the caller must discard
// or clear them.
bool DecodeMcu(CodedBits& in, const McuLayout& layout, JBLOCKROW const* blocks, std::int64_t* dc) {
    for (int b = 0; b < layout.blocks; ++b) {
        const int c = layout.component[std::size_t(b)];
        JCOEF* block = *blocks[b];
        in.fill();
        int symbol, value;
        if (!Next(in, *layout.dc[std::size_t(c)], symbol, value)) return false;
        // The sum is kept in 64 bits for PredictionsFit to judge, while the block gets only its
        // low 16 bits.
        dc[c] += value;
        block[0] = JCOEF(dc[c]);
        const HuffmanTable& ac = *layout.ac[std::size_t(c)];
        for (int k = 1; k < 64; ++k) {
            // A code of 16 bits and an AC value of 15 need 31, so 32 are enough for one symbol.
            if (in.bits() < 32) in.fill();
            if (!Next(in, ac, symbol, value)) return false;
            const int run = symbol >> 4;
            if ((symbol & 15) != 0) {
                // From k = 1, symbol 0x21 skips two zeros to k = 3, which is place 16 in the
                // block; the loop then moves on to 4.
                k += run;
                if (k > 63) return false;
                block[kNaturalOrder[std::size_t(k)]] = JCOEF(value);
            } else {
                // Without a value, a run of 15 skips sixteen zeros, fifteen here and one by the
                // loop's step; any other run ends the block.
                if (run != 15) break;
                k += 15;
            }
        }
    }
    // Zero bits fed past the end can still decode as codes, so an MCU that used them is refused
    // here.
    return !in.overrun();
}

// An MCU moves a DC prediction by less than this.
constexpr std::int64_t kPredictionMargin = 1 << 20;
// Ten blocks with 15-bit DC differences move a prediction by at most 10 * 32767 = 327670, well
// within the margin.
constexpr std::int64_t kPredictionLimit = std::numeric_limits<int>::max() - kPredictionMargin;

bool PredictionsFit(const std::int64_t* dc) {
    for (int c = 0; c < 4; ++c)
        if (dc[c] > kPredictionLimit || dc[c] < -kPredictionLimit) return false;
    return true;
}

bool ReadBaselineScan(const jpeg_decompress_struct& cinfo, BaselineScan& scan) {
    // Four components and ten blocks are also the sizes of the fixed arrays filled below.
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.restart_interval != 0 || cinfo.data_precision != 8 ||
        cinfo.comps_in_scan != cinfo.num_components || cinfo.num_components > 4 || cinfo.blocks_in_MCU > 10)
        return false;
    scan.mcusPerRow = cinfo.MCUs_per_row;
    scan.mcuRows = cinfo.MCU_rows_in_scan;
    int b = 0;
    for (int i = 0; i < cinfo.comps_in_scan; ++i) {
        const jpeg_component_info& component = *cinfo.cur_comp_info[i];
        // Tables, rows and predictions go by the component's index in the frame, not by its place
        // in the scan.
        const int c = component.component_index;
        const JHUFF_TBL* dc = cinfo.dc_huff_tbl_ptrs[component.dc_tbl_no];
        const JHUFF_TBL* ac = cinfo.ac_huff_tbl_ptrs[component.ac_tbl_no];
        if (c < 0 || c >= 4 || dc == nullptr || ac == nullptr || !BuildHuffmanTable(*dc, true, scan.dc[std::size_t(c)]) ||
            !BuildHuffmanTable(*ac, false, scan.ac[std::size_t(c)]))
            return false;
        scan.layout.dc[std::size_t(c)] = &scan.dc[std::size_t(c)];
        scan.layout.ac[std::size_t(c)] = &scan.ac[std::size_t(c)];
        scan.rows[std::size_t(c)] = CoefficientRowsOf(reinterpret_cast<const jpeg_common_struct*>(&cinfo), c);
        if (scan.rows[std::size_t(c)] == nullptr) return false;
        scan.mcuWidth[std::size_t(c)] = component.MCU_width;
        scan.mcuHeight[std::size_t(c)] = component.MCU_height;
        // Blocks are numbered in coded order: a 2 by 2 component followed by two of one block
        // gives it blocks 0 to 3, row by row, and the others 4 and 5.
        for (int y = 0; y < component.MCU_height; ++y)
            for (int x = 0; x < component.MCU_width; ++x, ++b) {
                scan.layout.component[std::size_t(b)] = c;
                scan.layout.row[std::size_t(b)] = y;
                scan.layout.column[std::size_t(b)] = x;
            }
    }
    if (b != cinfo.blocks_in_MCU) return false;
    scan.layout.blocks = b;
    return true;
}

// Judges by the header and the extent of the coded data alone; ReadBaselineScan can still refuse
// the file for its tables or blocks.
bool OurDecoderFits(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo, bool anySize) {
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.restart_interval != 0 || cinfo.data_precision != 8 ||
        cinfo.comps_in_scan != cinfo.num_components || cinfo.num_components > 4)
        return false;
    const std::optional<FirstScan> first = FindFirstScan(data);
    if (!first) return false;
    const std::size_t codedEnd = CodedDataEnd(data, first->codedAt);
    // Two bytes must remain for the marker, so data that simply runs out is refused.
    return codedEnd + 2 <= data.size() && codedEnd - first->codedAt >= (anySize ? 2 : kWorthOurDecoder);
}

}  // namespace kadrix::jpeg
