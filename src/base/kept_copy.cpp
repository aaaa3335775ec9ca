#include "base/kept_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_bytes.h"
#include "base/file_writing.h"
#include "base/paths.h"
#include "base/translation.h"

namespace kadrix {
namespace {

constexpr std::string_view kKeptPrefix = ".kdx-kept-";
// Copies of an older scheme: the old bytes alone, with no record.
constexpr std::string_view kOlderKeptPrefix = ".kdx-old-";
constexpr std::string_view kBackupSuffix = ".kadrix-backup";

// The new bytes are compared a block at a time: the kernel writes whole pages,
// so a save cut short leaves each block old or new, never a mix.
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kChunk = 256 * kBlock;
constexpr std::uint64_t kMagic = 0x314B5045'4B58444Bu;  // "KDXKEPK1", little-endian
constexpr std::uint64_t kUnknownBirth = ~std::uint64_t(0);
constexpr std::uint64_t kBesideFile = 1;
constexpr std::size_t kLongestPath = 4096;

// A hash of bytes, to tell at a later run whether a block holds the new bytes.
std::uint64_t HashOf(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = std::uint64_t(size) * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    for (; at < size; ++at) {
        hash = (hash ^ bytes[at]) * kMultiplier;
        hash ^= hash >> 32;
    }
    return hash;
}

// What a copy records of the file it was made for and of the save's new bytes.
struct KeptRecord {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t bornSeconds = 0;
    std::uint64_t bornNanoseconds = kUnknownBirth;
    std::uint64_t oldLength = 0;
    std::uint64_t newLength = 0;
    std::uint64_t madeAt = 0;  // nanoseconds since 1970, to see to the newest first
    std::uint64_t flags = 0;
    std::string path;
    std::vector<std::uint64_t> blockHashes;  // of each kBlock of the new bytes, the last one short
};

// The record follows the old bytes: the path, the block hashes, then twelve
// numbers (in the machine's order) ending in a check over all of it and the
// magic number, so that it is read from the end.
constexpr std::size_t kFooterNumbers = 12;
constexpr std::size_t kFooterBytes = kFooterNumbers * 8;

std::uint64_t BlockCount(std::uint64_t length) { return (length + kBlock - 1) / kBlock; }

std::vector<std::uint64_t> FooterOf(const KeptRecord& r) {
    return {r.device,    r.inode,     r.bornSeconds,        r.bornNanoseconds,          r.oldLength,
            r.newLength, r.madeAt,    std::uint64_t(r.path.size()), std::uint64_t(r.blockHashes.size()), r.flags};
}

std::uint64_t CheckOf(const KeptRecord& r) {
    std::vector<std::uint8_t> all(r.path.begin(), r.path.end());
    const auto append = [&all](const std::vector<std::uint64_t>& numbers) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(numbers.data());
        all.insert(all.end(), bytes, bytes + numbers.size() * 8);
    };
    append(r.blockHashes);
    append(FooterOf(r));
    return HashOf(all.data(), all.size());
}

std::vector<std::uint8_t> RecordBytes(const KeptRecord& r) {
    std::vector<std::uint64_t> numbers = r.blockHashes;
    for (const std::uint64_t n : FooterOf(r)) numbers.push_back(n);
    numbers.push_back(CheckOf(r));
    numbers.push_back(kMagic);
    std::vector<std::uint8_t> bytes(r.path.begin(), r.path.end());
    const auto* raw = reinterpret_cast<const std::uint8_t*>(numbers.data());
    bytes.insert(bytes.end(), raw, raw + numbers.size() * 8);
    return bytes;
}

// The record at the end of a copy of `size` bytes; nothing for a file without
// one whole (a copy of the older scheme, or one cut short).
std::optional<KeptRecord> ReadRecord(int fd, std::uint64_t size) {
    if (size < kFooterBytes) return std::nullopt;
    std::uint64_t footer[kFooterNumbers];
    if (!ReadExactly(fd, size - kFooterBytes, reinterpret_cast<std::uint8_t*>(footer), kFooterBytes) ||
        footer[11] != kMagic)
        return std::nullopt;
    KeptRecord r;
    r.device = footer[0];
    r.inode = footer[1];
    r.bornSeconds = footer[2];
    r.bornNanoseconds = footer[3];
    r.oldLength = footer[4];
    r.newLength = footer[5];
    r.madeAt = footer[6];
    const std::uint64_t pathLength = footer[7];
    const std::uint64_t blocks = footer[8];
    r.flags = footer[9];
    if (pathLength > kLongestPath || blocks != BlockCount(r.newLength) || r.oldLength > size ||
        blocks > (size - r.oldLength) / 8)
        return std::nullopt;
    if (r.oldLength + pathLength + blocks * 8 + kFooterBytes != size) return std::nullopt;
    r.path.resize(pathLength);
    r.blockHashes.resize(blocks);
    if (!ReadExactly(fd, r.oldLength, reinterpret_cast<std::uint8_t*>(r.path.data()), pathLength) ||
        !ReadExactly(fd, r.oldLength + pathLength, reinterpret_cast<std::uint8_t*>(r.blockHashes.data()),
                     blocks * 8) ||
        CheckOf(r) != footer[10])
        return std::nullopt;
    return r;
}

// The file's birth time, where the file system keeps one: a file made anew in
// the place of a removed one, even with its inode, was born later.
void NoteBirth(int fd, KeptRecord& r) {
    struct statx status {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) == 0 && (status.stx_mask & STATX_BTIME) != 0) {
        r.bornSeconds = std::uint64_t(status.stx_btime.tv_sec);
        r.bornNanoseconds = status.stx_btime.tv_nsec;
    }
}

bool SameFile(int fd, const struct stat& status, const KeptRecord& r) {
    if (!S_ISREG(status.st_mode) || std::uint64_t(status.st_dev) != r.device ||
        std::uint64_t(status.st_ino) != r.inode)
        return false;
    KeptRecord now;
    NoteBirth(fd, now);
    return r.bornNanoseconds == kUnknownBirth || now.bornNanoseconds == kUnknownBirth ||
           (now.bornSeconds == r.bornSeconds && now.bornNanoseconds == r.bornNanoseconds);
}

std::uint64_t Now() {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

// What the file holds, measured against a copy's old bytes and record.
enum class Holds { OldBytes, NewBytes, TornBetween, SomethingElse, Unreadable };

Holds WhatItHolds(int file, std::uint64_t length, int kept, const KeptRecord& r) {
    if (length < std::min(r.oldLength, r.newLength) || length > std::max(r.oldLength, r.newLength))
        return Holds::SomethingElse;
    bool wholeOld = length == r.oldLength;
    bool wholeNew = length == r.newLength;
    std::vector<std::uint8_t> now(kChunk);
    std::vector<std::uint8_t> before(kChunk);
    for (std::uint64_t at = 0; at < length; at += kChunk) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kChunk, length - at));
        const std::size_t oldN = at < r.oldLength ? std::size_t(std::min<std::uint64_t>(n, r.oldLength - at)) : 0;
        if (!ReadExactly(file, at, now.data(), n) || !ReadExactly(kept, at, before.data(), oldN))
            return Holds::Unreadable;
        for (std::size_t o = 0; o < n; o += kBlock) {
            const std::uint64_t blockAt = at + o;
            const std::size_t size = std::min(kBlock, n - o);
            const bool isOld = o + size <= oldN && std::memcmp(&now[o], &before[o], size) == 0;
            // The new bytes of this block whole, and past the end of the new bytes
            // the old ones, where the file was not yet cut to the new length.
            bool isNew = false;
            bool isNewAlone = false;
            if (blockAt < r.newLength) {
                const std::size_t newSize = std::size_t(std::min<std::uint64_t>(kBlock, r.newLength - blockAt));
                if (size >= newSize && HashOf(&now[o], newSize) == r.blockHashes[blockAt / kBlock]) {
                    const std::size_t rest = size - newSize;
                    isNewAlone = rest == 0;
                    isNew = isNewAlone ||
                            (o + size <= oldN && std::memcmp(&now[o + newSize], &before[o + newSize], rest) == 0);
                }
            }
            if (!isOld && !isNew) return Holds::SomethingElse;
            wholeOld = wholeOld && isOld;
            wholeNew = wholeNew && isNewAlone;
        }
    }
    if (wholeNew) return Holds::NewBytes;
    if (wholeOld) return Holds::OldBytes;
    return Holds::TornBetween;
}

// A copy found in the folder, open and locked.
struct Found {
    std::string name;
    FileDescriptor file;
    std::uint64_t size = 0;
    std::optional<KeptRecord> record;
    std::uint64_t olderInode = 0;  // from the name of a copy of the older scheme
};

// Whether a name is one the program gives its copies, to the letter:
// ".kdx-kept-" and six letters or digits, or the older scheme's
// ".kdx-old-<hex>-<hex>-<hex>-" and six. A file of the user's whose name only
// begins so is none of its own.
bool IsKeptCopyName(std::string_view name) {
    const auto letters = [](std::string_view rest) {
        return rest.size() == 6 &&
               std::all_of(rest.begin(), rest.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    };
    if (name.starts_with(kKeptPrefix)) return letters(name.substr(kKeptPrefix.size()));
    if (!name.starts_with(kOlderKeptPrefix)) return false;
    name.remove_prefix(kOlderKeptPrefix.size());
    for (int field = 0; field < 3; ++field) {
        const std::size_t dash = name.find('-');
        if (dash == 0 || dash == std::string_view::npos ||
            !std::all_of(name.begin(), name.begin() + std::ptrdiff_t(dash),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return false;
        name.remove_prefix(dash + 1);
    }
    return letters(name);
}

// The inode that the name of an older copy tells: ".kdx-old-<inode hex>-...".
std::uint64_t OlderInode(std::string_view name) {
    name.remove_prefix(kOlderKeptPrefix.size());
    std::uint64_t inode = 0;
    std::from_chars(name.data(), name.data() + name.size(), inode, 16);
    return inode;
}

// The name in the folder of a file with that inode, or "".
std::string NameOfInode(DIR* listing, std::uint64_t inode) {
    if (inode == 0) return "";
    rewinddir(listing);
    while (const dirent* entry = readdir(listing))
        if (std::uint64_t(entry->d_ino) == inode && entry->d_name[0] != '.') return entry->d_name;
    return "";
}

class Recovery {
public:
    Recovery(const std::string& folder, const ReplaceOptions& options) : folder_(folder), options_(options) {}

    void run() {
        dir_ = FileDescriptor(open(FolderToOpen(folder_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir_.get() < 0) return;
        const int listed = fcntl(dir_.get(), F_DUPFD_CLOEXEC, 0);
        if (listed < 0) return;
        listing_.reset(fdopendir(listed));
        if (listing_ == nullptr) {
            close(listed);
            return;
        }
        std::vector<Found> copies;
        while (const dirent* entry = readdir(listing_.get())) {
            const std::string_view name = entry->d_name;
            if (IsKeptCopyName(name)) {
                Found copy;
                copy.name = entry->d_name;
                copies.push_back(std::move(copy));
            }
        }
        // Newest first, so that copies of one file made one after another undo
        // their saves in the opposite order.
        std::vector<Found> usable;
        for (Found& copy : copies)
            if (take(copy)) usable.push_back(std::move(copy));
        std::sort(usable.begin(), usable.end(), [](const Found& a, const Found& b) {
            return (a.record ? a.record->madeAt : 0) > (b.record ? b.record->madeAt : 0);
        });
        for (Found& copy : usable) seeTo(copy);
    }

private:
    // Opens and locks a copy of the user's own, of one name; false for one to leave.
    bool take(Found& copy) {
        constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        copy.file = FileDescriptor(openat(dir_.get(), copy.name.c_str(), kFlags));
        struct stat status {};
        if (copy.file.get() < 0 || fstat(copy.file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != geteuid() || status.st_nlink != 1)
            return false;
        if (flock(copy.file.get(), LOCK_EX | LOCK_NB) != 0) return false;  // its save is still at work
        if (!stillNamed(copy)) return false;                               // its save removed it meanwhile
        copy.size = std::uint64_t(status.st_size);
        if (copy.name.starts_with(kKeptPrefix))
            copy.record = ReadRecord(copy.file.get(), copy.size);
        else
            copy.olderInode = OlderInode(copy.name);
        return true;
    }

    bool stillNamed(const Found& copy) const {
        struct stat named {};
        struct stat open {};
        return fstatat(dir_.get(), copy.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               fstat(copy.file.get(), &open) == 0 && named.st_ino == open.st_ino && named.st_dev == open.st_dev;
    }

    void seeTo(Found& copy) {
        if (!copy.record) {
            makeBackup(copy, NameOfInode(listing_.get(), copy.olderInode), "");
            return;
        }
        const KeptRecord& r = *copy.record;
        const bool beside = (r.flags & kBesideFile) != 0;
        const std::string fileName = FileNamePart(r.path);
        // Beside the file, it is found by its name in this folder, which may have
        // been moved since; from the state folder, by its full path.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        const auto openFile = [&](int mode) {
            return beside ? openat(dir_.get(), fileName.c_str(), mode | kFlags) : open(r.path.c_str(), mode | kFlags);
        };
        bool writable = true;
        FileDescriptor file(openFile(O_RDWR));
        if (file.get() < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
            writable = false;
            file = FileDescriptor(openFile(O_RDONLY));
        }
        if (file.get() < 0) {
            // Gone, or a link or folder in its place: the copy is all that is left.
            if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR || errno == EISDIR || errno == ENXIO ||
                errno == EACCES || errno == EPERM)
                makeBackup(copy, fileName, r.path);
            return;  // anything else may pass: left for another time
        }
        struct stat status {};
        if (fstat(file.get(), &status) != 0) return;
        if (!SameFile(file.get(), status, r)) {
            makeBackup(copy, fileName, r.path);
            return;
        }
        if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;  // another save is writing it
        switch (WhatItHolds(file.get(), std::uint64_t(status.st_size), copy.file.get(), r)) {
            case Holds::OldBytes:
            case Holds::NewBytes:
                remove(copy);
                return;
            case Holds::TornBetween:
                if (!writable) break;
                if (CopyFileBytes(copy.file.get(), 0, file.get(), 0, r.oldLength, options_.progress) == 0 &&
                    ftruncate(file.get(), off_t(r.oldLength)) == 0 && fsync(file.get()) == 0) {
                    remove(copy);
                    tell(Filled(Translated("\"{1}\" was left half-written by a save that did not finish; it "
                                           "holds its old bytes again"),
                                {r.path}));
                }
                return;  // where they cannot be written back now, another run tries again
            case Holds::SomethingElse:
                break;
            case Holds::Unreadable:
                return;
        }
        makeBackup(copy, fileName, r.path);
    }

    void remove(const Found& copy) {
        if (stillNamed(copy)) unlinkat(dir_.get(), copy.name.c_str(), 0);
    }

    // The copy, cut to its old bytes, takes a name a person understands:
    // "<file name>.kadrix-backup", a number added while one is taken.
    void makeBackup(Found& copy, const std::string& fileName, const std::string& filePath) {
        if (copy.record) {
            if (ftruncate(copy.file.get(), off_t(copy.record->oldLength)) != 0 || fsync(copy.file.get()) != 0) return;
        }
        const std::string stem = (fileName.empty() ? std::string("unfinished-save") : fileName) + std::string(kBackupSuffix);
        for (int number = 1; number < 1000; ++number) {
            const std::string backup = number == 1 ? stem : stem + "-" + std::to_string(number);
            if (!stillNamed(copy)) return;
            const int error = RenameWithoutReplacing(dir_.get(), copy.name, backup);
            if (error == EEXIST) continue;
            if (error != 0) return;
            FlushFolder(folder_);
            const std::string shown = FullPath(folder_ + backup);
            // TRANSLATORS: {1} is the backup's path, {2} the path of the file it was a copy of.
            tell(filePath.empty()
                     ? Filled(Translated("\"{1}\" holds a file's bytes before a save that did not finish"), {shown})
                     : Filled(Translated("\"{1}\" holds what \"{2}\" held before a save that did not finish"),
                              {shown, filePath}));
            return;
        }
    }

    void tell(const std::string& note) {
        if (options_.note) options_.note(note);
    }

    std::string folder_;
    const ReplaceOptions& options_;
    FileDescriptor dir_;
    std::unique_ptr<DIR, int (*)(DIR*)> listing_{nullptr, &closedir};
};

}  // namespace

std::optional<KeptCopy> KeptCopy::Make(const std::string& folder, bool besideFile, int file,
                                       const struct stat& status, const std::string& fullPath,
                                       std::span<const std::uint8_t> newBytes, WriteProgress progress) {
    if (fullPath.size() > kLongestPath) return std::nullopt;
    KeptRecord r;
    r.device = std::uint64_t(status.st_dev);
    r.inode = std::uint64_t(status.st_ino);
    NoteBirth(file, r);
    r.oldLength = std::uint64_t(status.st_size);
    r.newLength = newBytes.size();
    r.madeAt = Now();
    r.flags = besideFile ? kBesideFile : 0;
    r.path = fullPath;
    for (std::size_t at = 0; at < newBytes.size(); at += kBlock)
        r.blockHashes.push_back(HashOf(newBytes.data() + at, std::min(kBlock, newBytes.size() - at)));
    const std::vector<std::uint8_t> record = RecordBytes(r);

    const std::string prefix = folder + std::string(kKeptPrefix);
    for (const bool unnamed : {true, false}) {
        std::string temporary;
        FileDescriptor copy(unnamed ? MakeUnnamedFile(folder, 0600) : MakeUniqueFile(folder, 0600, temporary));
        if (copy.get() < 0) continue;
        // A file system without locks gets the copy all the same.
        flock(copy.get(), LOCK_EX);
        // Owner read and write whatever the umask, so that a later run can use it.
        bool done = fchmod(copy.get(), 0600) == 0 &&
                    CopyFileBytes(file, 0, copy.get(), 0, r.oldLength, progress) == 0 &&
                    WriteAllAt(copy.get(), r.oldLength, record) == 0 && fsync(copy.get()) == 0;
        std::string name;
        if (done && unnamed) {
            if (NameUnnamedFile(copy.get(), prefix, name) != 0) continue;
        } else if (done) {
            done = false;
            for (int attempt = 0; attempt < 100 && !done; ++attempt) {
                name = prefix + NameLetters(attempt);
                const int error = RenameWithoutReplacing(AT_FDCWD, temporary, name);
                if (error != EEXIST) done = error == 0;
                if (error != EEXIST) break;
            }
        }
        if (!done) {
            if (!unnamed) unlink(temporary.c_str());
            return std::nullopt;
        }
        FlushFolder(folder);
        return KeptCopy(name, r.oldLength, std::move(copy));
    }
    return std::nullopt;
}

int KeptCopy::restoreInto(int file, WriteProgress progress) const {
    if (const int error = CopyFileBytes(file_.get(), 0, file, 0, oldLength_, progress); error != 0) return error;
    if (ftruncate(file, off_t(oldLength_)) != 0 || fsync(file) != 0) return errno;
    return 0;
}

void KeptCopy::drop() { unlink(name_.c_str()); }

void RecoverKeptCopies(const std::string& folder, const ReplaceOptions& options) {
    Recovery(folder, options).run();
}

}  // namespace kadrix
