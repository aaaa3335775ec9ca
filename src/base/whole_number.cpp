/*
 * Reads text into a signed 32-bit integer in one pass from left to right: blanks, sign, base
 * prefix, then digits up to the very end. A refusal is an empty optional, which ReadWholeNumber
 * replaces by the caller's fallback.
 */
#include "base/whole_number.h"

namespace kadrix {
namespace {

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // With base 10, 'a' has the value 10 and is refused here; a non-digit is still -1 and passes
    // through.
    return v < base ? v : -1;
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    // A sign or prefix with no digit behind it, such as "-" or "0x", is refused.
    if (i == text.size()) return std::nullopt;

    // Accumulate the magnitude; the negative range reaches one further than the positive.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0) return std::nullopt;
        value = value * base + d;
        // Tested after each digit, so the 64-bit value cannot overflow, however long the text.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback) {
    return ParseWholeNumber(text).value_or(fallback);
}

}  // namespace kadrix
