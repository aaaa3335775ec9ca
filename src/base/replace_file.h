#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kadrix {

// Writes bytes as the file at path, following links, so that their target gets
// them. A new file, or an old one of a single name that the user owns, is
// replaced whole: the bytes go to a temporary file in the same folder, get the
// old file's mode, group and extended attributes (its access control list among
// them), are flushed to the disk, and only then take the place of path; on
// failure path is untouched and the temporary file gone. Where the file system
// allows, the temporary file has no name until it is complete (a short one
// then, just for the rename), so that a crash leaves none behind.
// Where that cannot be done (another owner, other hard links, a folder the
// user may not write in or that is sticky) or the old file's attributes cannot
// be carried, the old file is written over in place, keeping its inode, owner
// and attributes; if that fails, its old bytes are written back where they
// could be read. While it is written over, its old bytes are kept in a file
// beside it (where the folder lets the user make one), which is removed once
// the new bytes are on the disk; a save into the folder that finds one left by
// a crash writes the old bytes back if the file was left incomplete, and
// removes it. A FIFO, device or socket at path is refused, never waited on or
// replaced.
// Errors: "Cannot create file "<full path>". <reason>" when the file cannot be
// made or replaced (missing folder, no permission, an existing file the user may
// not write, "Not a regular file", links that never end in a file: "Too many
// levels of symbolic links"); "Cannot write file "<full path>". <reason>"
// when writing fails (a full disk).
// progress, given by tests only, is called before each piece of bytes written to
// a file (fd) and once more when all are written, with the count written so
// far, so that a test can stop or kill the process at that moment.
using WriteProgress = void (*)(int fd, std::size_t written);
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, WriteProgress progress = nullptr);

}  // namespace kadrix
