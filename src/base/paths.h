#pragma once

#include <string>
#include <string_view>

namespace kadrix {

// Everything up to and including the last "/"; empty when there is none.
std::string FolderPart(std::string_view path);

// Everything after the last "/".
std::string FileNamePart(std::string_view path);

// The file name without its last extension: "a/b/photo.x.jpg" -> "photo.x".
std::string StemOf(std::string_view path);

// From the last "." of the file name on, lower-cased (ASCII); empty without one.
std::string LowerExtension(std::string_view path);

// ASCII lower case; other bytes stay as they are.
std::string AsciiLower(std::string_view text);

// The folder of the running executable, with its trailing "/".
std::string ProgramFolder();

// A file the program ships, such as its help page: the one beside the program
// when it is there (a build or a copy run from its folder), else the one in the
// data folder, given relative to the program's folder ("../share/kadrix/" of an
// installed program), with the "." and ".." steps resolved.
std::string ShippedFile(const std::string& programFolder, const std::string& dataFolder, const std::string& name);

// The same for any file or folder (a name ending in "/") the program ships:
// `beside` the program when it is there as such, else `installed`, both
// relative to the program's folder.
std::string ShippedPath(const std::string& programFolder, const std::string& beside, const std::string& installed);

}  // namespace kadrix
