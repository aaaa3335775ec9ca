/*
 * Creates files under random names or with no name, names them without replacing others, and
 * writes or copies bytes at given offsets. The functions that make files return a negative
 * descriptor on failure and ReadExactly returns false, both leaving the cause in errno; those that
 * name, write or copy return the error number itself, or 0. Reads and writes that are interrupted
 * or cut short go on from the bytes already done.
 */
#include "base/file_writing.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/file_descriptor.h"

namespace kadrix {

namespace {
// Large transfers go in pieces of at most 1 MiB, so that progress is called in between.
constexpr std::size_t kPiece = std::size_t(1) << 20;
}

std::string NameLetters(int attempt) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t kCount = sizeof kLetters - 1;
    std::uint64_t bits = 0;
    // When random bytes are not ready, the clock, process id and attempt number are mixed instead,
    // so that retries are likely to get other letters.
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 30) ^ (std::uint64_t(getpid()) << 40) ^
               (std::uint64_t(attempt) << 20);
    }
    std::string letters;
    // Takes base-62 digits, lowest first: bits of 63 give "BBAAAA".
    for (int i = 0; i < 6; ++i, bits /= kCount) letters += kLetters[bits % kCount];
    return letters;
}

std::string FolderToOpen(const std::string& folder) { return folder.empty() ? "." : folder; }

int MakeUniqueFile(const std::string& folder, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The folder is joined as it stands, so it must be empty or end in a slash.
        name = folder + ".kdx" + NameLetters(attempt);
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // O_EXCL refuses a name already taken; only that failure is worth another name.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

int MakeUnnamedFile(const std::string& folder, mode_t mode) {
    return open(FolderToOpen(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

// Linking the descriptor itself needs the right to find any file by its
// descriptor (or a kernel that lets the opener do it); without that, the file
// is linked through its entry in /proc.
int NameUnnamedFile(int fd, const std::string& prefix, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + NameLetters(attempt);
        if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        // errno is still the first link's here: a taken name skips this second way and goes on to
        // new letters.
        if (errno != EEXIST && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// A second name, then the first one removed: a rename that cannot take the
// place of another file on any file system that has hard links.
int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return errno;
    // If this fails, the file keeps both names.
    if (unlinkat(folder, from.c_str(), 0) != 0) return errno;
    return 0;
}

// Syncs the folder's own entries, which syncing a file in it need not cover; failures are not
// reported.
void FlushFolder(const std::string& folder) {
    FileDescriptor dir(open(FolderToOpen(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
}

int WriteWhole(int fd, std::span<const std::uint8_t> bytes, WriteProgress progress) {
    std::size_t written = 0;
    for (;;) {
        // Also runs with the full count before the loop ends, so empty input still gets one call,
        // with 0.
        if (progress != nullptr) progress(fd, written);
        if (written == bytes.size()) break;
        const ssize_t n = pwrite(fd, bytes.data() + written, std::min(bytes.size() - written, kPiece), off_t(written));
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so EIO is returned instead of looping forever.
        if (n <= 0) return n < 0 ? errno : EIO;
        written += std::size_t(n);
    }
    // Cuts off longer earlier content: 10 bytes written over a file of 25 leave 10.
    return ftruncate(fd, off_t(bytes.size())) == 0 ? 0 : errno;
}

int WriteAllAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return 0;
}

bool ReadExactly(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = pread(fd, buffer + got, length - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // pread sets no errno at the end of the file, and CopyFileBytes returns errno when this
        // fails.
        if (n == 0) errno = EIO;  // the file ends first
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

int CopyFileBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t length,
                  WriteProgress progress) {
    std::uint64_t copied = 0;
    bool inKernel = true;
    std::vector<std::uint8_t> buffer;
    for (;;) {
        if (progress != nullptr) progress(to, std::size_t(copied));
        if (copied == length) return 0;
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(length - copied, kPiece));
        if (inKernel) {
            // The call advances these copies, not the descriptors' own positions; both are worked
            // out anew from copied each time.
            loff_t in = loff_t(fromAt + copied);
            loff_t out = loff_t(toAt + copied);
            const ssize_t n = copy_file_range(from, &in, to, &out, piece, 0);
            if (n > 0) {
                copied += std::uint64_t(n);
                continue;
            }
            if (n == 0) return EIO;
            if (errno == EINTR) continue;
            // Across file systems, or where the kernel cannot: through a buffer instead.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
                return errno;
            // Stays off for the rest of the copy, which resumes at the same count.
            inKernel = false;
        }
        buffer.resize(piece);
        if (!ReadExactly(from, fromAt + copied, buffer.data(), piece)) return errno;
        if (const int error = WriteAllAt(to, toAt + copied, buffer); error != 0) return error;
        copied += piece;
    }
}

}  // namespace kadrix
