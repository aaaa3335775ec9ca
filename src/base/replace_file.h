#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kadrix {

// Writes bytes as the file at path without ever leaving it half-written: the
// bytes go to a temporary file in the same folder, are flushed to the disk, and
// only then take the place of path. On any failure path is untouched and the
// temporary file is gone. A link at path is followed, so its target is replaced.
// Errors: "Cannot create file "<full path>". <reason>" when the file cannot be
// made or replaced (missing folder, no permission, an existing file the user may
// not write); "Cannot write file "<full path>". <reason>" when writing fails
// (a full disk).
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace kadrix
