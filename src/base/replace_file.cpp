#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/paths.h"

namespace kadrix {
namespace {

UserError CannotWriteFile(const std::string& path, int errorNumber) {
    return UserError("Cannot write file \"" + path + "\". " + std::strerror(errorNumber));
}

// The file that writing to path would change: the end of a chain of links.
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::vector<char> target(PATH_MAX);
        const ssize_t n = readlink(current.c_str(), target.data(), target.size() - 1);
        if (n < 0) return current;
        std::string next(target.data(), std::size_t(n));
        current = next.starts_with('/') ? next : FolderPart(current) + next;
    }
    return current;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : name_(std::move(pattern)) {
        fd_ = mkstemp(name_.data());
    }
    ~TemporaryFile() {
        if (fd_ >= 0) close(fd_);
        if (!kept_) unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    int closeFile() {
        const int result = close(fd_);
        fd_ = -1;
        return result;
    }
    void keep() { kept_ = true; }

private:
    std::string name_;
    int fd_ = -1;
    bool kept_ = false;
};

}  // namespace

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string shown = FullPath(path);
    const std::string target = ResolveLinks(path);

    // An existing file the user may not write is not replaced behind their back.
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) throw CannotCreateFile(shown, EISDIR);
        const int probe = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) throw CannotCreateFile(shown, errno);
        close(probe);
        mode = existing.st_mode & 07777;
    }

    TemporaryFile temp(FolderPart(target) + "." + FileNamePart(target) + ".XXXXXX");
    if (temp.fd() < 0) throw CannotCreateFile(shown, errno);

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(temp.fd(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CannotWriteFile(shown, errno);
        }
        written += std::size_t(n);
    }
    if (fchmod(temp.fd(), mode) != 0) throw CannotCreateFile(shown, errno);
    if (fsync(temp.fd()) != 0) throw CannotWriteFile(shown, errno);
    if (temp.closeFile() != 0) throw CannotWriteFile(shown, errno);
    if (rename(temp.name().c_str(), target.c_str()) != 0) throw CannotCreateFile(shown, errno);
    temp.keep();
}

}  // namespace kadrix
