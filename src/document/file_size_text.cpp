/*
 * Writes a byte count as KB or MB text, with the decimal separator passed in or, for a path, read
 * from the user's locale.
 */
#include "document/file_size_text.h"

#include <langinfo.h>
#include <locale.h>

#include "base/file_bytes.h"
#include "base/rounding.h"

namespace kadrix {

std::string FileSizeText(std::uint64_t bytes, std::string_view decimalSeparator) {
    constexpr std::uint64_t kKilo = 1024, kMega = 1048576;
    // 1048575 bytes still come here and read "1024 KB".
    if (bytes < kMega) return std::to_string(RoundHalfEven(Extended(bytes) / kKilo)) + " KB";
    // Hundredths of a megabyte, a half rounded away from zero, in whole numbers so
    // that an exact half such as 1.125 is seen as one.
    const std::uint64_t whole = bytes / kMega, rest = bytes % kMega;
    // Adding half the divisor rounds a half up: for 1.125 MB rest is 131072, and 27262976 /
    // 2097152 gives 13.
    std::uint64_t hundredths = (rest * 200 + kMega) / (2 * kMega);
    std::uint64_t units = whole;
    // A rest just under a megabyte rounds to 100 and is carried: 2097151 bytes read "2 MB".
    if (hundredths == 100) ++units, hundredths = 0;
    std::string text = std::to_string(units);
    if (hundredths != 0) {
        text += decimalSeparator;
        text += char('0' + hundredths / 10);
        if (hundredths % 10 != 0) text += char('0' + hundredths % 10);
    }
    return text + " MB";
}

std::string FileSizeText(const std::string& path) {
    return FileSizeText(RegularFileSize(path), UserDecimalSeparator());
}

std::string UserDecimalSeparator() {
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
    if (user == locale_t(nullptr)) return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // Copied into a string before freelocale, since radix may point into the locale's own data.
    std::string separator = radix != nullptr && *radix != '\0' ? radix : ".";
    freelocale(user);
    return separator;
}

}  // namespace kadrix
