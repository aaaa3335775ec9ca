#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kadrix {

// The size of a file as the title shows it: below 1048576 bytes the kilobytes
// rounded half to even, "412 KB"; from there on the megabytes with at most two
// decimals, rounded half away from zero, trailing zeros and a bare separator
// dropped, "1.13 MB", "3 MB".
std::string FileSizeText(std::uint64_t bytes, std::string_view decimalSeparator);

// The same for the file at `path`, with the decimal separator of the user's
// locale. A file that cannot be opened, or is not a regular file, gives
// "Cannot open file ...".
std::string FileSizeText(const std::string& path);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), read
// without changing the process's own locale; "." when it names none.
std::string UserDecimalSeparator();

}  // namespace kadrix
