#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadrix {

// The path made absolute against the working folder, as error texts show it.
std::string FullPath(const std::string& path);

// Every byte of the file. Only a regular file (or a link to one) is read: a
// FIFO, device or socket is refused without being waited on, as it may never
// deliver or never end. A file that cannot be opened or read gives
// "Cannot open file "<full path>". <system reason>", "... Not a regular file"
// for those others.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// The same into a buffer the caller keeps, so that its memory is reused.
void ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// The size of the regular file at path, with the errors of ReadFileBytes.
std::uint64_t RegularFileSize(const std::string& path);

}  // namespace kadrix
