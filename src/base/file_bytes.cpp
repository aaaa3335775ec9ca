#include "base/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/error.h"

namespace kadrix {
namespace {

// Closes the descriptor however the read ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw CannotOpenFile(FullPath(path), errno);
    struct stat status {};
    if (fstat(file.get(), &status) != 0) throw CannotOpenFile(FullPath(path), errno);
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

}  // namespace kadrix
