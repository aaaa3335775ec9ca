#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/file_descriptor.h"
#include "base/file_writing.h"
#include "base/kept_copy.h"
#include "base/paths.h"
#include "base/translation.h"

namespace kadrix {

namespace {

UserError CannotWriteFile(const std::string& path, int errorNumber) {
    return UserError(Filled(Translated("Cannot write file \"{1}\". {2}"), {path, std::strerror(errorNumber)}));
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
// Names a complete file `from` as `to` only where nothing stands at `to`
// (EEXIST otherwise): renameat2's no-replace, else a hard link and the
// temporary name removed, on file systems without it.
int RenameIfFree(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

int ReplaceByRename(const std::string& target, const std::string& shown, std::span<const std::uint8_t> bytes,
                    const struct stat* old, WriteProgress progress, bool onlyNew = false) {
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
        if (onlyNew) {
            if (const int error = RenameIfFree(temp.name(), target); error != 0) return error;
        } else if (rename(temp.name().c_str(), target.c_str()) != 0) {
            return errno;
        }
        temp.keep();
        return 0;
    }
    return EIO;  // not reached: the named attempt always returns
}

// The user's state folder made where missing, as the user's own alone; false
// where it cannot be.
bool MakeFolders(const std::string& folder) {
    for (std::size_t at = 1; at < folder.size(); ++at) {
        if (folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat status {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string KeptFolder(const ReplaceOptions& options) {
    return options.keptFolder.empty() ? UserStateFolder() : options.keptFolder;
}

// Writes over the open file, which keeps its inode and with it its other names,
// owner, group, mode and attributes. Its old bytes are kept first (beside it,
// else in the kept folder) until the new ones are flushed; if the writing
// fails, they are written back before the failure is reported. Where they can
// be kept nowhere, the caller's question decides; false when it says no.
bool WriteInPlace(int fd, bool readable, const std::string& target, const std::string& shown,
                  std::span<const std::uint8_t> bytes, const ReplaceOptions& options) {
    // Another save of ours into this file, or the recovery of one, waits its turn.
    flock(fd, LOCK_EX);
    struct stat old {};
    if (fstat(fd, &old) != 0) throw CannotCreateFile(shown, errno);
    std::optional<KeptCopy> kept;
    if (readable) {
        const std::string full = FullPath(target);
        kept = KeptCopy::Make(FolderPart(target), true, fd, old, full, bytes, options.progress);
        const std::string elsewhere = KeptFolder(options);
        if (!kept && !elsewhere.empty() && MakeFolders(elsewhere))
            kept = KeptCopy::Make(elsewhere, false, fd, old, full, bytes, options.progress);
    }
    if (!kept) {
        if (!options.writeWithoutCopy)
            throw UserError(Filled(Translated("Cannot write file \"{1}\". {2}"), {shown, Translated(kCannotBeKept)}));
        if (!options.writeWithoutCopy(WriteWithoutCopyQuestion(shown))) return false;
    }
    int error = WriteWhole(fd, bytes, options.progress);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (error == 0) {
        if (kept) kept->drop();
        return true;
    }
    // Where even the old bytes cannot be written back, the copy stays for a
    // later save to see to.
    if (kept && kept->restoreInto(fd, options.progress) == 0) kept->drop();
    throw CannotWriteFile(shown, error);
}

}  // namespace

std::string UserStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/kadrix/";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/kadrix/";
    return "";
}

std::string WriteWithoutCopyQuestion(const std::string& fullPath) {
    return Filled(Translated("A copy of \"{1}\" cannot be kept while it is written over: if the save is cut short "
                             "(a crash, a lost power), the file is lost. Write over it all the same?"),
                  {fullPath});
}

void SeeToKeptCopies(const std::vector<std::string>& folders, const ReplaceOptions& options) {
    for (const std::string& folder : folders) RecoverKeptCopies(folder, options);
    if (const std::string elsewhere = KeptFolder(options); !elsewhere.empty()) RecoverKeptCopies(elsewhere, options);
}

bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, const ReplaceOptions& options) {
    const std::string shown = FullPath(path);
    if (options.onlyNew) {
        // The name itself, a link at it included: nothing is followed or replaced.
        struct stat there {};
        if (lstat(path.c_str(), &there) == 0) throw FileExists(shown);
        if (errno != ENOENT) throw CannotCreateFile(shown, errno);
        if (options.seeToKeptCopies) SeeToKeptCopies({FolderPart(shown)}, options);
        const int error = ReplaceByRename(path, shown, bytes, nullptr, options.progress, true);
        if (error == EEXIST) throw FileExists(shown);
        if (error != 0) throw CannotCreateFile(shown, error);
        return true;
    }
    const std::string target = ResolveLinks(path, shown);
    if (options.seeToKeptCopies) SeeToKeptCopies({FolderPart(target)}, options);
    const WriteProgress progress = options.progress;

    struct stat old {};
    if (stat(target.c_str(), &old) != 0) {
        // Only a missing file is made; anything else that keeps the path from
        // being followed (a folder in it that is a ring of links) is refused.
        if (errno != ENOENT) throw CannotCreateFile(shown, errno);
        if (const int error = ReplaceByRename(target, shown, bytes, nullptr, progress); error != 0)
            throw CannotCreateFile(shown, error);
        return true;
    }
    // A FIFO, device or socket is neither waited on nor replaced by a file.
    if (S_ISDIR(old.st_mode)) throw CannotCreateFile(shown, EISDIR);
    if (!S_ISREG(old.st_mode)) throw CannotCreateFile(shown, Translated(kNotARegularFile));

    // An existing file the user may not write is not replaced behind their back.
    // Open for reading too where allowed, so that its old bytes can be kept.
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor file(open(target.c_str(), O_RDWR | kFlags));
    const bool readable = file.get() >= 0;
    if (!readable && errno == EACCES) file = FileDescriptor(open(target.c_str(), O_WRONLY | kFlags));
    if (file.get() < 0) throw CannotCreateFile(shown, errno);
    if (fstat(file.get(), &old) != 0) throw CannotCreateFile(shown, errno);
    if (!S_ISREG(old.st_mode)) throw CannotCreateFile(shown, Translated(kNotARegularFile));  // changed meanwhile
    if (options.checkFile)
        options.checkFile({std::uint64_t(old.st_dev), std::uint64_t(old.st_ino), std::int64_t(old.st_ctim.tv_sec),
                           std::int64_t(old.st_ctim.tv_nsec)});

    // A rename gives the name a new file. That is the safe way only for a file of
    // one name that the user owns: other names would keep the old bytes, and
    // another owner would lose the file. Where the folder does not let the rename
    // happen (read-only, or sticky and the file another's), or the group or an
    // attribute cannot be carried over, the file is written in place.
    if (old.st_nlink == 1 && old.st_uid == geteuid() && ReplaceByRename(target, shown, bytes, &old, progress) == 0)
        return true;
    return WriteInPlace(file.get(), readable, target, shown, bytes, options);
}

}  // namespace kadrix
