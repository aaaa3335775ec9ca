#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kadrix::testing {

// A named way of making a file's bytes: a row of a table of malformed inputs.
struct ByteCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
};

// Test listings show the case's name, not its bytes.
inline void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

// Names each instance of a parameterised test after its case.
inline constexpr auto kCaseName = [](const auto& test) { return std::string(test.param.name); };

}  // namespace kadrix::testing
