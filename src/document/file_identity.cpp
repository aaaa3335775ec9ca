/*
 * Turns one stat call into a FileIdentity, its fields converted to fixed-width integers; a failed
 * call, as for a missing file, gives nothing rather than zeros.
 */
#include "document/file_identity.h"

#include <sys/stat.h>

namespace kadrix {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
                        std::int64_t(info.st_mtim.tv_sec), std::int64_t(info.st_mtim.tv_nsec),
                        std::int64_t(info.st_ctim.tv_sec), std::int64_t(info.st_ctim.tv_nsec)};
}

}  // namespace kadrix
