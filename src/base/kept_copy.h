#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/file_descriptor.h"
#include "base/replace_file.h"

namespace kadrix {

// The old bytes of a file that is being written over in place, kept where they
// survive a crash: beside the file, or in the user's state folder when its own
// folder cannot hold them. With them goes a record of what makes a later run
// sure that the file is still the torn result of that very save: the file's
// full path, device, inode and birth time, the old and new lengths, and a hash
// of every 4 KiB block of the new bytes. The copy is written, flushed and
// locked (flock) while it has no name, and named
//     .kdx-kept-<six letters or digits>
// only once whole, so that a name always stands for a whole copy and its
// record; its save holds the lock until it is done with it.
class KeptCopy {
public:
    // Makes the copy of the open file's `status.st_size` bytes in folder ("" or
    // ending in "/"); besideFile says that folder is the file's own. Nothing
    // where it cannot be made there (no right to write, a full disk).
    static std::optional<KeptCopy> Make(const std::string& folder, bool besideFile, int file,
                                        const struct stat& status, const std::string& fullPath,
                                        std::span<const std::uint8_t> newBytes, WriteProgress progress);

    // Writes the old bytes back over the open file, cuts it to their length and
    // flushes it: 0, or the errno of the failure.
    int restoreInto(int file, WriteProgress progress) const;
    // The file holds whole bytes again: the copy goes, while its lock is held.
    void drop();

private:
    KeptCopy(std::string name, std::uint64_t oldLength, FileDescriptor file)
        : name_(std::move(name)), oldLength_(oldLength), file_(std::move(file)) {}

    std::string name_;
    std::uint64_t oldLength_ = 0;
    FileDescriptor file_;
};

// Sees to the copies in folder that saves which ended early left there (a
// crash, a kill, a lost power), newest first, as a database sees to a hot
// journal before it reads:
//   - one whose save is still at work (locked), or whose file another save is
//     writing, is left alone;
//   - where the file, found by its recorded path with the recorded device,
//     inode and birth time, holds the old bytes or the new ones whole, nothing
//     was lost and the copy is removed;
//   - where it holds, block by block, only old and new bytes at a length
//     between the two (what that save, cut short, leaves), the old bytes are
//     written back: the save never said it was done, so it is undone whole;
//   - in every other case (saved again since, rewritten by another program,
//     removed, its inode reused by another file) the file is not touched, and
//     the copy becomes a visible backup beside it, "<name>.kadrix-backup".
// Copies from an older scheme (".kdx-old-...", which held no record) and copies
// whose record cannot be read are made backups too. Each backup made and each
// file put back is told through options.note, once.
void RecoverKeptCopies(const std::string& folder, const ReplaceOptions& options);

}  // namespace kadrix
