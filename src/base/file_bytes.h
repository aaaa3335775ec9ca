#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadrix {

// The path made absolute against the working folder, as error texts show it.
std::string FullPath(const std::string& path);

// Every byte of the file. A file that cannot be opened or read gives
// "Cannot open file "<full path>". <system reason>".
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// The same into a buffer the caller keeps, so that its memory is reused.
void ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace kadrix
