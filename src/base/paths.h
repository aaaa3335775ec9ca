#pragma once

#include <string>
#include <string_view>

namespace kadrix {

// Everything up to and including the last "/"; empty when there is none.
std::string FolderPart(std::string_view path);

// Everything after the last "/".
std::string FileNamePart(std::string_view path);

// From the last "." of the file name on, lower-cased (ASCII); empty without one.
std::string LowerExtension(std::string_view path);

// ASCII lower case; other bytes stay as they are.
std::string AsciiLower(std::string_view text);

// The folder of the running executable, with its trailing "/".
std::string ProgramFolder();

}  // namespace kadrix
