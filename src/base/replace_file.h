#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/translation.h"

namespace kadrix {

// progress, given by tests and benchmarks only, is called before each piece of
// bytes written to a file (fd) and once more when all are written, with the
// count written so far, so that a test can stop or kill the process at that
// moment.
using WriteProgress = void (*)(int fd, std::size_t written);

// What tells an open file apart from others: its device and inode, and its
// change time, which the system sets on every change, so that a new file
// given the inode number of one removed is told apart too.
struct OpenFile {
    std::uint64_t device = 0, inode = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
};

// How a save deals with what may stand in its way.
struct ReplaceOptions {
    WriteProgress progress = nullptr;
    // Where the old bytes of a file written over in place are kept when its
    // own folder cannot hold them; empty for the user's state folder
    // (UserStateFolder()).
    std::string keptFolder = "";
    // Asked, with the question to put, whether a file whose old bytes can be
    // kept nowhere may be written over all the same; true to write. Without
    // it, such a file is refused.
    std::function<bool(const std::string& question)> writeWithoutCopy = nullptr;
    // Told, once each, what became of copies that earlier saves left behind
    // (a backup made, a file put back).
    std::function<void(const std::string& note)> note = nullptr;
    // Called with what tells an existing file apart once it is open, just before
    // it is replaced or written over; it may throw to refuse it (a batch's input
    // reached through a link made at the last moment, a file that took the
    // place of the one the batch saw).
    std::function<void(const OpenFile& file)> checkFile = nullptr;
    // Off for a caller that saw to the copies in its folders once (SeeToKeptCopies)
    // before many saves into them.
    bool seeToKeptCopies = true;
    // The file is made only where nothing stands at path at the moment it is
    // named (neither a file nor a link, which is not followed): whatever has
    // appeared there meanwhile is kept, and the save throws FileExists.
    bool onlyNew = false;
};

// A save with ReplaceOptions::onlyNew found something at its path.
class FileExists : public std::runtime_error {
public:
    explicit FileExists(const std::string& path) : std::runtime_error(path) {}
};

// Sees to the copies that saves which did not finish left in the folders and in
// the kept folder (RecoverKeptCopies), telling through options.note what became
// of them. A save does this for its own folder before it writes.
void SeeToKeptCopies(const std::vector<std::string>& folders, const ReplaceOptions& options);

// The folder for kept copies of files whose own folder cannot hold one:
// $XDG_STATE_HOME/kadrix/, else ~/.local/state/kadrix/ (with the trailing "/");
// empty when neither variable gives a full path.
std::string UserStateFolder();

// Writes bytes as the file at path, following links, so that their target gets
// them. A new file, or an old one of a single name that the user owns, is
// replaced whole: the bytes go to a temporary file in the same folder, get the
// old file's mode, group and extended attributes (its access control list among
// them), are flushed to the disk, and only then take the place of path; on
// failure path is untouched and the temporary file gone. Where the file system
// allows, the temporary file has no name until it is complete (a short one
// then, just for the rename), so that a crash leaves none behind.
// Where that cannot be done (another owner, other hard links, a folder the
// user may not write in or that is sticky) or the old file's attributes cannot
// be carried, the old file is written over in place, keeping its inode, owner
// and attributes. Its old bytes are kept first (KeptCopy: beside it, else in
// options.keptFolder) until the new ones are on the disk, and written back if
// the writing fails; where they can be kept nowhere, options.writeWithoutCopy
// decides. Before it writes, a save sees to the copies that earlier saves left
// in the file's folder and the kept folder (SeeToKeptCopies). A FIFO, device
// or socket at path is refused, never waited on or replaced.
// Gives false only where writeWithoutCopy said no: nothing was written.
// Errors: "Cannot create file "<full path>". <reason>" when the file cannot be
// made or replaced (missing folder, no permission, an existing file the user may
// not write, "Not a regular file", links that never end in a file: "Too many
// levels of symbolic links"); "Cannot write file "<full path>". <reason>"
// when writing fails (a full disk) or the old bytes can be kept nowhere
// (kCannotBeKept).
bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, const ReplaceOptions& options = {});

// The reason given where a file's old bytes can be kept nowhere while it is
// written over.
inline constexpr const char* kCannotBeKept = Translatable("A copy of it cannot be kept while it is written over");

// The question put to the user then.
std::string WriteWithoutCopyQuestion(const std::string& fullPath);

}  // namespace kadrix
