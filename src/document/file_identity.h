#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kadrix {

// What tells a file apart from the file it was when it was read: a picture read
// ahead is shown only while its file still has all of these. The modification
// time can be put back by anyone (touch -r, utimensat) after rewriting a file
// in place at the same length; the change time cannot, since the system sets it
// on every write and every change of the times.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (links followed); nothing when it cannot be
// examined.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace kadrix
