#include "base/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/file_descriptor.h"
#include "base/paths.h"

namespace kadrix {

namespace {

UserError CannotWriteFile(const std::string& path, int errorNumber) {
    return UserError("Cannot write file \"" + path + "\". " + std::strerror(errorNumber));
}

// The file that writing to path would change: the end of a chain of links. A
// chain that goes on past the 40 links the system follows (a link to itself, or
// links in a ring) ends in its error, ELOOP, as opening the path would.
std::string ResolveLinks(const std::string& path, const std::string& shown) {
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        if (hops == kMostLinks) throw CannotCreateFile(shown, ELOOP);
        std::vector<char> target(PATH_MAX);
        const ssize_t n = readlink(current.c_str(), target.data(), target.size() - 1);
        if (n < 0) return current;
        std::string next(target.data(), std::size_t(n));
        current = next.starts_with('/') ? next : FolderPart(current) + next;
    }
}

// Makes the open file hold exactly bytes: written from its start a megabyte at a
// time, every byte checked, then cut to that length. 0, or the errno of the
// failure.
int WriteWhole(int fd, std::span<const std::uint8_t> bytes, WriteProgress progress) {
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::size_t written = 0;
    for (;;) {
        if (progress != nullptr) progress(fd, written);
        if (written == bytes.size()) break;
        const ssize_t n = pwrite(fd, bytes.data() + written, std::min(bytes.size() - written, kPiece), off_t(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        written += std::size_t(n);
    }
    return ftruncate(fd, off_t(bytes.size())) == 0 ? 0 : errno;
}

// Every byte of the open file, read from its start; false when it cannot be read.
bool ReadWhole(int fd, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = pread(fd, chunk, sizeof chunk, off_t(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

// Gives the new file the extended attributes of the old one, its access control
// list among them; false when any of them cannot be read or set.
bool CopyAttributes(const std::string& from, int to) {
    const ssize_t listSize = listxattr(from.c_str(), nullptr, 0);
    if (listSize < 0) return errno == ENOTSUP;  // a file system without them: nothing to carry
    std::vector<char> names(std::size_t(listSize) + 1);
    const ssize_t got = listxattr(from.c_str(), names.data(), names.size() - 1);
    if (got < 0) return false;
    for (std::size_t at = 0; at < std::size_t(got); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        const ssize_t valueSize = getxattr(from.c_str(), name, nullptr, 0);
        if (valueSize < 0) return false;
        std::vector<char> value(std::size_t(valueSize) + 1);
        const ssize_t length = getxattr(from.c_str(), name, value.data(), value.size() - 1);
        if (length < 0) return false;
        // One the new file already has alike (a security label given at its making)
        // is left alone: setting it may need rights that the user lacks.
        std::vector<char> present(value.size());
        if (fgetxattr(to, name, present.data(), present.size()) == length &&
            std::equal(present.begin(), present.begin() + length, value.begin()))
            continue;
        if (fsetxattr(to, name, value.data(), std::size_t(length), 0) != 0) return false;
    }
    return true;
}

// Six letters or digits for a temporary name: random where the kernel has random
// bytes to give at once, else taken from the clock. Creating with O_EXCL keeps
// even a guessed name safe.
std::string NameLetters(int attempt) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t kCount = sizeof kLetters - 1;
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 30) ^ (std::uint64_t(getpid()) << 40) ^
               (std::uint64_t(attempt) << 20);
    }
    std::string letters;
    for (int i = 0; i < 6; ++i, bits /= kCount) letters += kLetters[bits % kCount];
    return letters;
}

// The folder part of a path as a path to open: "." for the current folder.
std::string FolderToOpen(const std::string& folder) { return folder.empty() ? "." : folder; }

// Makes a file of a new name in folder ("" or ending in "/"), of the given mode
// less the umask, and opens it: ".kdx" and six letters or digits, another name
// tried while one is taken. The descriptor, or -1 with errno set.
int MakeUniqueFile(const std::string& folder, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".kdx" + NameLetters(attempt);
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

// Makes a file without a name in folder, of the given mode less the umask (the
// kernel takes it off as for a named file), that vanishes if it is closed, or
// the process dies, before it is given one. The descriptor, or -1 with errno
// set, among others where the file system has no such files.
int MakeUnnamedFile(const std::string& folder, mode_t mode) {
    return open(FolderToOpen(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

// Gives the open unnamed file a name: prefix (its folder and the start of its
// name) and six letters or digits, another tried while one is taken. Linking
// the descriptor itself needs the right to find any file by its descriptor (or
// a kernel that lets the opener do it); without that, the file is linked through
// its entry in /proc. 0, or the errno of the failure.
int NameUnnamedFile(int fd, const std::string& prefix, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + NameLetters(attempt);
        if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != EEXIST && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// A new file in a folder that is to take the place of another by a rename. It
// is made without a name where the file system allows, and named only once it
// is complete, just before the rename, so that a crash while it is written
// leaves nothing behind; else it has its name from the start. Its name is
// removed again unless the file was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, mode_t mode, bool unnamed)
        : folder_(folder),
          file_(unnamed ? MakeUnnamedFile(folder, mode) : MakeUniqueFile(folder, mode, name_)),
          named_(!unnamed && file_.get() >= 0) {}
    ~TemporaryFile() {
        if (named_ && !kept_) unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return file_.get(); }
    // Gives an unnamed file its name: 0, or the errno of the failure.
    int giveName() {
        const int error = NameUnnamedFile(file_.get(), folder_ + ".kdx", name_);
        named_ = error == 0;
        return error;
    }
    const std::string& name() const { return name_; }
    int closeFile() { return file_.close(); }
    void keep() { kept_ = true; }

private:
    std::string folder_;
    std::string name_;
    FileDescriptor file_;
    bool named_;
    bool kept_ = false;
};

// Writes the bytes to a temporary file beside target, gives it the old file's
// mode, group and extended attributes (old is null for a new file), flushes it
// and renames it over target. A failure to write or flush throws; anything else
// that stands in the way gives its errno with nothing changed, so that the
// caller may write in place instead. The temporary name is short, so that a
// target of the longest name the folder allows still fits beside it.
//
// The file is first made without a name, which it gets only when complete:
// then a crash can leave its name behind only in the moment between the link
// and the rename. Where the file system has no unnamed files or the file cannot
// be linked, it is written again as a named file.
//
// A new file is made with mode 0666, so that the kernel takes off the umask and
// its mode is already the one it keeps: asking for the umask would mean setting
// it, which races with other threads making files. A replacement is made for the
// owner only, so that nobody else can open it before it has the old file's mode.
int ReplaceByRename(const std::string& target, const std::string& shown, std::span<const std::uint8_t> bytes,
                    const struct stat* old, WriteProgress progress) {
    for (const bool unnamed : {true, false}) {
        TemporaryFile temp(FolderPart(target), old != nullptr ? 0600 : 0666, unnamed);
        if (temp.fd() < 0) {
            if (unnamed) continue;
            return errno;
        }
        struct stat made {};
        if (fstat(temp.fd(), &made) != 0) return errno;
        if (const int error = WriteWhole(temp.fd(), bytes, progress); error != 0) throw CannotWriteFile(shown, error);
        // The group first: a change of group clears the set-ID bits, which the mode then sets.
        if (old != nullptr && made.st_gid != old->st_gid && fchown(temp.fd(), uid_t(-1), old->st_gid) != 0)
            return errno;
        if (fchmod(temp.fd(), (old != nullptr ? old->st_mode : made.st_mode) & 07777) != 0) return errno;
        if (old != nullptr && !CopyAttributes(target, temp.fd())) return EPERM;
        if (fsync(temp.fd()) != 0) throw CannotWriteFile(shown, errno);
        // A named file is closed before the rename, so that a late write error
        // (on a network file system) still stops it. An unnamed one is linked
        // through its descriptor, and stays open until after the rename to keep
        // its name's life short; the fsync has reported any write error.
        if (unnamed) {
            if (temp.giveName() != 0) continue;
        } else if (temp.closeFile() != 0) {
            throw CannotWriteFile(shown, errno);
        }
        if (rename(temp.name().c_str(), target.c_str()) != 0) return errno;
        temp.keep();
        return 0;
    }
    return EIO;  // not reached: the named attempt always returns
}

// While a file is written over in place, its old bytes are kept in a file
// beside it, so that a crash before the new ones are complete and flushed does
// not lose both. The kept file is written and flushed while it has no name yet,
// and only then named
//     .kdx-old-<inode>-<length>-<hash>-<six letters or digits>
// (hexadecimal: the inode of the file written over, the length and hash of the
// new bytes), so that the name always stands for the old bytes whole. It is
// removed once the writing is flushed, or undone after a failure.
//
// A kept file still there at a later save into its folder is from a save that
// ended before that (a crash, a kill, a lost power), and that save decides what
// to do with it, finding the file written over by its inode in the same folder:
//   - if the file holds the new bytes whole (length and hash alike) or still
//     the old ones, nothing is lost and the kept file is removed;
//   - if it holds neither, at a length between the old and the new (what a
//     write cut short leaves), the old bytes are written back over it in place
//     and flushed, and then the kept file is removed;
//   - otherwise (the file was written since at another length, or is no longer
//     in the folder) the kept file is left where it is, as it may be the only
//     whole copy of the old bytes.
// Only a kept file of the user's own, of one name, is used. The save that makes
// one holds a lock on it (flock) until it is done with it, so that a save into
// the same folder at the same time leaves it alone.
constexpr std::string_view kKeptPrefix = ".kdx-old-";

// A hash of bytes, to tell at a later save whether a file holds them whole.
std::uint64_t HashOf(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = std::uint64_t(bytes.size()) * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    for (; at < bytes.size(); ++at) {
        hash = (hash ^ bytes[at]) * kMultiplier;
        hash ^= hash >> 32;
    }
    return hash;
}

// What the name of a kept file tells: the inode of the file written over and
// the length and hash of its new bytes.
struct KeptFor {
    std::uint64_t inode = 0;
    std::uint64_t length = 0;
    std::uint64_t hash = 0;
};

// The start of a kept file's name, before its six letters or digits.
std::string KeptPrefix(const KeptFor& kept) {
    std::string prefix(kKeptPrefix);
    for (const std::uint64_t number : {kept.inode, kept.length, kept.hash}) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, number, 16).ptr;
        prefix.append(digits, end);
        prefix += '-';
    }
    return prefix;
}

// Reads what a kept file's name tells; false for any other name.
bool ReadKeptName(std::string_view name, KeptFor& kept) {
    if (!name.starts_with(kKeptPrefix)) return false;
    name.remove_prefix(kKeptPrefix.size());
    for (std::uint64_t* number : {&kept.inode, &kept.length, &kept.hash}) {
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), *number, 16);
        if (error != std::errc() || end == name.data() + name.size() || *end != '-') return false;
        name.remove_prefix(std::size_t(end - name.data()) + 1);
    }
    return name.size() == 6;
}

// Flushes the folder, so that a name made in it is on the disk; where the
// folder cannot be opened, it is left to the system.
void FlushFolder(const std::string& folder) {
    FileDescriptor dir(open(FolderToOpen(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
}

// The old bytes of a file that is being written over in place, kept beside it
// (see above). kept() is false where they could not be (a folder the user may
// not write in, a full disk); the file is then written over all the same.
class KeptBytes {
public:
    KeptBytes(const std::string& folder, const KeptFor& kept, std::span<const std::uint8_t> before,
              WriteProgress progress) {
        for (const bool unnamed : {true, false}) {
            std::string temporary;
            FileDescriptor file(unnamed ? MakeUnnamedFile(folder, 0600) : MakeUniqueFile(folder, 0600, temporary));
            if (file.get() < 0) continue;
            // A file system without locks gets the kept bytes all the same.
            flock(file.get(), LOCK_EX);
            // Owner read and write whatever the umask, so that a later save can undo with it.
            bool done = fchmod(file.get(), 0600) == 0 && WriteWhole(file.get(), before, progress) == 0 &&
                        fsync(file.get()) == 0;
            if (done && unnamed) {
                if (NameUnnamedFile(file.get(), folder + KeptPrefix(kept), name_) != 0) continue;
            } else if (done) {
                name_ = folder + KeptPrefix(kept) + NameLetters(0);
                done = rename(temporary.c_str(), name_.c_str()) == 0;
            }
            if (!done) {
                if (!unnamed) unlink(temporary.c_str());
                name_.clear();
                return;
            }
            FlushFolder(folder);
            file_ = std::move(file);
            return;
        }
    }
    // Closing the file ends the lock; its name stays unless it was dropped.
    ~KeptBytes() = default;
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

    bool kept() const { return file_.get() >= 0; }
    // The file written over holds whole bytes again: the kept ones go, while
    // the lock is still held.
    void drop() {
        if (kept()) unlink(name_.c_str());
    }

private:
    std::string name_;
    FileDescriptor file_;
};

// Writes over the open file, which keeps its inode and with it its other names,
// owner, group, mode and attributes. Its old bytes, when they can be read, are
// kept beside it in folder until the new ones are flushed (see above); if the
// writing fails, they are written back before the failure is reported.
void WriteInPlace(int fd, bool readable, const std::string& folder, const struct stat& old, const std::string& shown,
                  std::span<const std::uint8_t> bytes, WriteProgress progress) {
    std::vector<std::uint8_t> before;
    const bool restorable = readable && ReadWhole(fd, before);
    std::optional<KeptBytes> kept;
    if (restorable)
        kept.emplace(folder, KeptFor{std::uint64_t(old.st_ino), bytes.size(), HashOf(bytes)}, before, progress);
    int error = WriteWhole(fd, bytes, progress);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (error == 0) {
        if (kept) kept->drop();
        return;
    }
    // Where even the old bytes cannot be written back, the kept file stays for
    // a later save to try again.
    if (restorable && WriteWhole(fd, before, progress) == 0 && fsync(fd) == 0 && kept) kept->drop();
    throw CannotWriteFile(shown, error);
}

// Sees to the kept files that saves which ended early left in folder (see
// above). Nothing here stops the save that calls it: whatever cannot be read,
// locked or written is left for another time.
void RecoverKeptBytes(const std::string& folder, WriteProgress progress) {
    FileDescriptor dir(open(FolderToOpen(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return;
    const int listed = fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    if (listed < 0) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(listed), &closedir);
    if (listing == nullptr) {
        close(listed);
        return;
    }
    std::vector<std::pair<std::string, KeptFor>> keptFiles;
    while (const dirent* entry = readdir(listing.get())) {
        KeptFor kept;
        if (ReadKeptName(entry->d_name, kept)) keptFiles.emplace_back(entry->d_name, kept);
    }
    if (keptFiles.empty()) return;
    // The names of the files written over, found again by their inodes.
    std::vector<std::pair<std::string, std::uint64_t>> writtenOver;
    rewinddir(listing.get());
    while (const dirent* entry = readdir(listing.get())) {
        KeptFor kept;
        if (ReadKeptName(entry->d_name, kept)) continue;
        for (const auto& keptFile : keptFiles)
            if (keptFile.second.inode == std::uint64_t(entry->d_ino)) {
                writtenOver.emplace_back(entry->d_name, std::uint64_t(entry->d_ino));
                break;
            }
    }

    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (const auto& [name, kept] : keptFiles) {
        FileDescriptor keptFile(openat(dir.get(), name.c_str(), kFlags));
        struct stat keptStatus {};
        if (keptFile.get() < 0 || fstat(keptFile.get(), &keptStatus) != 0 || !S_ISREG(keptStatus.st_mode) ||
            keptStatus.st_uid != geteuid() || keptStatus.st_nlink != 1)
            continue;
        if (flock(keptFile.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its save is still at work
        // Once locked, the name must still be this file's: its save may have removed it meanwhile.
        const auto stillNamed = [&, &name = name] {
            struct stat named {};
            return fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                   named.st_ino == keptStatus.st_ino && named.st_dev == keptStatus.st_dev;
        };
        if (!stillNamed()) continue;

        FileDescriptor target;
        struct stat targetStatus {};
        for (const auto& [other, inode] : writtenOver) {
            if (inode != kept.inode) continue;
            target = FileDescriptor(openat(dir.get(), other.c_str(), kFlags));
            if (target.get() >= 0 && fstat(target.get(), &targetStatus) == 0 && S_ISREG(targetStatus.st_mode) &&
                std::uint64_t(targetStatus.st_ino) == kept.inode && targetStatus.st_dev == keptStatus.st_dev)
                break;
            target = FileDescriptor();
        }
        if (target.get() < 0) continue;  // no longer in the folder

        const std::uint64_t length = std::uint64_t(targetStatus.st_size);
        const std::uint64_t oldLength = std::uint64_t(keptStatus.st_size);
        std::vector<std::uint8_t> now;
        std::vector<std::uint8_t> before;
        if ((length == kept.length || length == oldLength) && !ReadWhole(target.get(), now)) continue;
        if (length == oldLength && !ReadWhole(keptFile.get(), before)) continue;
        const bool whole =
            (length == kept.length && HashOf(now) == kept.hash) || (length == oldLength && now == before);
        if (!whole) {
            // Written since at another length: left alone, and so are the kept bytes.
            if (length < std::min(oldLength, kept.length) || length > std::max(oldLength, kept.length)) continue;
            if (length != oldLength && !ReadWhole(keptFile.get(), before)) continue;
            if (before.size() != oldLength || WriteWhole(target.get(), before, progress) != 0 ||
                fsync(target.get()) != 0)
                continue;
        }
        if (stillNamed()) unlinkat(dir.get(), name.c_str(), 0);
    }
}

}  // namespace

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, WriteProgress progress) {
    const std::string shown = FullPath(path);
    const std::string target = ResolveLinks(path, shown);
    RecoverKeptBytes(FolderPart(target), progress);

    struct stat old {};
    if (stat(target.c_str(), &old) != 0) {
        // Only a missing file is made; anything else that keeps the path from
        // being followed (a folder in it that is a ring of links) is refused.
        if (errno != ENOENT) throw CannotCreateFile(shown, errno);
        if (const int error = ReplaceByRename(target, shown, bytes, nullptr, progress); error != 0)
            throw CannotCreateFile(shown, error);
        return;
    }
    // A FIFO, device or socket is neither waited on nor replaced by a file.
    if (S_ISDIR(old.st_mode)) throw CannotCreateFile(shown, EISDIR);
    if (!S_ISREG(old.st_mode)) throw CannotCreateFile(shown, kNotARegularFile);

    // An existing file the user may not write is not replaced behind their back.
    // Open for reading too where allowed, so that a failed write can be undone.
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor file(open(target.c_str(), O_RDWR | kFlags));
    const bool readable = file.get() >= 0;
    if (!readable && errno == EACCES) file = FileDescriptor(open(target.c_str(), O_WRONLY | kFlags));
    if (file.get() < 0) throw CannotCreateFile(shown, errno);
    if (fstat(file.get(), &old) != 0) throw CannotCreateFile(shown, errno);
    if (!S_ISREG(old.st_mode)) throw CannotCreateFile(shown, kNotARegularFile);  // changed meanwhile

    // A rename gives the name a new file. That is the safe way only for a file of
    // one name that the user owns: other names would keep the old bytes, and
    // another owner would lose the file. Where the folder does not let the rename
    // happen (read-only, or sticky and the file another's), or the group or an
    // attribute cannot be carried over, the file is written in place.
    if (old.st_nlink == 1 && old.st_uid == geteuid() && ReplaceByRename(target, shown, bytes, &old, progress) == 0)
        return;
    WriteInPlace(file.get(), readable, FolderPart(target), old, shown, bytes, progress);
}

}  // namespace kadrix
