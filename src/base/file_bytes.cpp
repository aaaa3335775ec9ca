#include "base/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "base/translation.h"

namespace kadrix {
namespace {

// Throws the error for a file that is not a regular one: a folder says so in the
// system's words, anything else in the program's.
void RequireRegular(const std::string& path, const struct stat& status) {
    if (S_ISREG(status.st_mode)) return;
    if (S_ISDIR(status.st_mode)) throw CannotOpenFile(FullPath(path), EISDIR);
    throw CannotOpenFile(FullPath(path), Translated(kNotARegularFile));
}

// The file opened for reading, with its status. The type is checked on the name
// first, so that a device is never opened (opening some has effects of its own),
// and again on the descriptor, as the name may have changed in between; the open
// does not wait, so a FIFO put there meanwhile cannot hang it.
FileDescriptor OpenRegularFile(const std::string& path, struct stat& status) {
    if (stat(path.c_str(), &status) != 0) throw CannotOpenFile(FullPath(path), errno);
    RequireRegular(path, status);
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) throw CannotOpenFile(FullPath(path), errno);
    if (fstat(file.get(), &status) != 0) throw CannotOpenFile(FullPath(path), errno);
    RequireRegular(path, status);
    return file;
}

}  // namespace

std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

void ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    struct stat status {};
    const FileDescriptor file = OpenRegularFile(path, status);
    // The size is a hint: the loop reads to the end even if the file grows or shrinks.
    bytes.resize(status.st_size > 0 ? std::size_t(status.st_size) : 0);
    std::size_t filled = 0;
    for (;;) {
        std::uint8_t probe[4096];
        const bool full = filled == bytes.size();
        std::uint8_t* target = full ? probe : bytes.data() + filled;
        const ssize_t n = read(file.get(), target, full ? sizeof probe : bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CannotOpenFile(FullPath(path), errno);
        }
        if (n == 0) break;
        if (full) bytes.insert(bytes.end(), probe, probe + n);
        filled += std::size_t(n);
    }
    bytes.resize(filled);
}

std::uint64_t RegularFileSize(const std::string& path) {
    struct stat status {};
    OpenRegularFile(path, status);
    return std::uint64_t(status.st_size);
}

}  // namespace kadrix
