#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kadrix {

// What tells a file apart from the file it was when it was read: a picture read
// ahead is shown only while its file still has all of these.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (links followed); nothing when it cannot be
// examined.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace kadrix
