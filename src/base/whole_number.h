#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kadrix {

// A whole number in the signed 32-bit range: decimal, or hexadecimal behind "$",
// "0x", "0X", "x" or "X"; leading blanks and one sign allowed. Nothing else.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// The same, with the caller's fallback for any text that is no such number.
std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback);

}  // namespace kadrix
