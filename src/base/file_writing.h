#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/replace_file.h"

namespace kadrix {

// The pieces a safe save is made of: files made without a name and named once
// complete, whole writes and streamed copies that report their progress.

// Six letters or digits for a temporary name: random where the kernel has random
// bytes to give at once, else taken from the clock.
std::string NameLetters(int attempt);

// The folder part of a path as a path to open: "." for the current folder.
std::string FolderToOpen(const std::string& folder);

// Makes a file of a new name in folder ("" or ending in "/"), of the given mode
// less the umask, and opens it: ".kdx" and six letters or digits, another name
// tried while one is taken. The descriptor, or -1 with errno set.
int MakeUniqueFile(const std::string& folder, mode_t mode, std::string& name);

// Makes a file without a name in folder that vanishes if it is closed, or the
// process dies, before it is given one. The descriptor, or -1 with errno set,
// among others where the file system has no such files.
int MakeUnnamedFile(const std::string& folder, mode_t mode);

// Gives the open unnamed file a name: prefix (its folder and the start of its
// name) and six letters or digits, another tried while one is taken. 0, or the
// errno of the failure.
int NameUnnamedFile(int fd, const std::string& prefix, std::string& name);

// Gives the file at from the new name to in the same folder, never replacing a
// file of that name: 0, or the errno of the failure (EEXIST when taken).
int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to);

// Flushes the folder, so that a name made or removed in it is on the disk;
// where the folder cannot be opened, it is left to the system.
void FlushFolder(const std::string& folder);

// Makes the open file hold exactly bytes: written from its start a megabyte at a
// time, every byte checked, then cut to that length. 0, or the errno of the
// failure.
int WriteWhole(int fd, std::span<const std::uint8_t> bytes, WriteProgress progress);

// Copies length bytes from one open file to another, at the given offsets, a
// megabyte at a time: inside the kernel (copy_file_range; a file system that
// shares blocks shares them), else through a buffer. Memory does not grow with
// the length. progress is called before each piece, with the count copied so
// far, and once more at the end. 0, or the errno of the failure (EIO when from
// ends early).
int CopyFileBytes(int from, std::uint64_t fromAt, int to, std::uint64_t toAt, std::uint64_t length,
                  WriteProgress progress);

// Writes all of bytes at offset: 0, or the errno of the failure.
int WriteAllAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Reads exactly length bytes at offset into buffer: false when the file cannot
// be read or ends first.
bool ReadExactly(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t length);

}  // namespace kadrix
