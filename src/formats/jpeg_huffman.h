#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/jpeg_session.h"

// A decoder of a baseline scan's Huffman-coded data of our own, beside
// libjpeg's: it can start anywhere in the data and says where each MCU it
// decodes starts, which lets two threads decode one scan without restart
// markers between them. It writes the coefficients libjpeg writes for data
// that is whole; anything else (a code no table has, a coefficient past the
// end of its block, data that ends or meets a marker early) it calls a fault,
// and a file with one is left to libjpeg.

namespace kadrix::jpeg {

// One Huffman table, ready for decoding. A look-up of the next kLook bits
// gives a code of up to that many bits, its symbol, and, when the value bits
// that follow it fit in the look-up too, the value they code.
struct HuffmanTable {
    static constexpr int kLook = 11;
    // Bits 0-4: the bits taken (the code's, with the value's when included),
    // 0 for a code longer than kLook; 5-12: the symbol; 13: the value is
    // included; 16-31: the value.
    std::array<std::uint32_t, 1 << kLook> fast{};
    std::array<std::int32_t, 18> maxCode{};  // the largest code of each length; -1: none
    std::array<std::int32_t, 17> valueOffset{};
    std::array<std::uint8_t, 256> values{};
    // Whether the table is for DC differences (its symbols are sizes) or AC
    // coefficients (runs and sizes), which decides what a value is.
    bool dc = false;
};

// From libjpeg's table (which libjpeg has checked when its decoder started);
// false for one that codes more symbols than it has.
bool BuildHuffmanTable(const JHUFF_TBL& from, bool dc, HuffmanTable& to);

// The coded data, its stuffed zero bytes taken out, read as bits. Positions
// count the bits of the data without the stuffing from the scan's start, so
// that two readers of one scan name a bit alike.
class CodedBits {
public:
    // `data` runs from `from` to the marker that ends the coded data; `index`
    // is the byte `from` is without stuffing (0 at the scan's start).
    CodedBits(std::span<const std::uint8_t> data, std::size_t from, std::uint64_t index)
        : data_(data.data()), at_(from), end_(data.size()), fed_(index) {}

    // The position of the next bit.
    std::uint64_t position() const { return fed_ * 8 - std::uint64_t(bits_); }
    // Whether more bits were taken than the data holds.
    bool overrun() const { return padding_ > bits_; }

    void fill() {
        while (bits_ <= 56) {
            if (at_ + 8 <= end_) {
                std::uint64_t word;
                std::memcpy(&word, data_ + at_, 8);
                const std::uint64_t inverted = ~word;
                // No 0xFF among the eight bytes: as many as fit, at once.
                if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
                    const int take = (64 - bits_) / 8;
                    const std::uint64_t bigEndian = __builtin_bswap64(word);
                    buffer_ |= (bigEndian >> (64 - 8 * take)) << (64 - bits_ - 8 * take);
                    bits_ += 8 * take;
                    at_ += std::size_t(take);
                    fed_ += std::uint64_t(take);
                    continue;
                }
            }
            std::uint64_t byte = 0;
            bool real = false;
            if (at_ < end_) {
                const std::uint8_t next = data_[at_];
                if (next != 0xFF) {
                    byte = next, ++at_, real = true;
                } else if (at_ + 1 < end_ && data_[at_ + 1] == 0) {
                    byte = 0xFF, at_ += 2, real = true;
                } else {
                    end_ = at_;  // a marker inside the data: it ends there
                }
            }
            if (!real) padding_ += 8;
            buffer_ |= byte << (56 - bits_);
            bits_ += 8;
            ++fed_;
        }
    }
    // The next n bits (1 to 16), with at least n in the buffer.
    std::uint32_t take(int n) {
        const std::uint32_t value = std::uint32_t(buffer_ >> (64 - n));
        buffer_ <<= n;
        bits_ -= n;
        return value;
    }
    std::uint32_t peek(int n) const { return std::uint32_t(buffer_ >> (64 - n)); }
    int bits() const { return bits_; }

private:
    const std::uint8_t* data_;
    std::size_t at_, end_;
    std::uint64_t fed_;
    std::uint64_t buffer_ = 0;
    int bits_ = 0;
    int padding_ = 0;  // zero bits fed past the data's end
};

// What an MCU holds: each block's component and its place in the MCU.
struct McuLayout {
    int blocks = 0;
    std::array<int, 10> component{}, row{}, column{};
    std::array<const HuffmanTable*, 4> dc{}, ac{};
};

// Decodes one MCU into `blocks` (zeroed beforehand: only the nonzero
// coefficients are written), the DC predictors in `dc`; false on a fault.
bool DecodeMcu(CodedBits& in, const McuLayout& layout, JBLOCKROW const* blocks, std::int64_t* dc);

// libjpeg fails a file whose DC prediction leaves an int: whether these stay
// far enough inside that no MCU can take them out.
bool PredictionsFit(const std::int64_t* dc);

// The scan's MCUs and where their blocks go in the coefficient arrays.
struct BaselineScan {
    McuLayout layout;
    std::array<HuffmanTable, 4> dc, ac;  // by component
    std::array<JBLOCKROW*, 4> rows{};
    std::array<int, 4> mcuWidth{}, mcuHeight{};
    std::size_t mcusPerRow = 0, mcuRows = 0;
    std::size_t mcus() const { return mcusPerRow * mcuRows; }
    void blocksOf(std::size_t mcu, JBLOCKROW* blocks) const {
        const std::size_t x = mcu % mcusPerRow, y = mcu / mcusPerRow;
        for (int b = 0; b < layout.blocks; ++b) {
            const std::size_t c = std::size_t(layout.component[std::size_t(b)]);
            blocks[b] = rows[c][y * std::size_t(mcuHeight[c]) + std::size_t(layout.row[std::size_t(b)])] +
                        x * std::size_t(mcuWidth[c]) + std::size_t(layout.column[std::size_t(b)]);
        }
    }
};

// From a started decompressor of a baseline file whose one scan holds every
// component, its coefficient arrays ours (UseHugePageCoefficientArrays);
// false for any other. In place, as the layout points at the tables.
bool ReadBaselineScan(const jpeg_decompress_struct& cinfo, BaselineScan& scan);

// Whether a file, its header read, is one for our decoder: a baseline frame
// of 8-bit samples whose one scan holds every component, Huffman-coded
// without restart markers, with enough coded data to be worth a second
// thread (any, for anySize) and a marker after it.
bool OurDecoderFits(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo, bool anySize = false);

// Below this much coded data a second thread costs about what it saves.
constexpr std::size_t kWorthOurDecoder = 1 << 16;

}  // namespace kadrix::jpeg
