#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kadrix {

struct FolderList;
class PathCollator;

// Appends folder + name for every regular file of folder (links followed) whose
// lower-cased extension is an image extension, in the order the file system
// gives them. A folder that cannot be read adds nothing.
void CollectFolderImages(const std::string& folder, std::vector<std::string>& list);

// Sorts paths into the folder order: by the collation, names that collate equal
// by their bytes.
void SortInFolderOrder(std::vector<std::string>& paths, const PathCollator& collator);

// After a file was opened: reads and sorts its folder when the folder text differs
// byte for byte from folder.Path (by the collation, names that collate equal by
// their bytes), then finds the file in the list, byte for byte or else by the
// collation (-1 if absent).
void UpdateFolderList(FolderList& folder, const std::string& path, const PathCollator& collator);

// Whether the list has files to step through for "Next File" and "Previous
// File": a file was opened and its folder listed some.
bool CanStep(const FolderList& folder);
// The index one step after or before from (which may be -1, a file not in the
// list), wrapping at both ends. The list must be steppable.
std::int32_t NextFileIndex(const FolderList& folder, std::int32_t from);
std::int32_t PreviousFileIndex(const FolderList& folder, std::int32_t from);

}  // namespace kadrix
