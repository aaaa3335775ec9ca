#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kadrix {

class MainWindowFrame;

// File > Open Recent holds this many files.
inline constexpr std::size_t kMaxRecentFiles = 10;

// A file opened by any route (the open dialog, a drop, the command line, Open
// Recent) goes to the top of the list, by its full path, once; the oldest
// beyond kMaxRecentFiles drops off. A step through the folder is no open.
void NoteRecentFile(std::vector<std::string>& files, const std::string& path);

// What the Open Recent entries show, in the list's order: each file's name, and
// where two files of the list have the same name, its folder too:
// "beach.jpg (/home/u/2024)".
std::vector<std::string> RecentFileCaptions(const std::vector<std::string>& files);

// The Open Recent entry at index chosen: the file to open, or nothing when the
// list has no such entry. A file that is gone leaves the list here; it is
// opened all the same, so that the open tells why it cannot be.
std::optional<std::string> TakeRecentFile(std::vector<std::string>& files, std::size_t index);

// The File menu about to open: Open Recent's entries name the files of the
// list, the rest hidden; the submenu and "Clear List" only with files in it.
void ShowRecentFiles(const std::vector<std::string>& files, MainWindowFrame& window);

}  // namespace kadrix
