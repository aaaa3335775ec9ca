/*
 * Splits path strings at their last "/" and locates files relative to the running program. The
 * splitting functions look at the text alone and never ask the disk. StemOf and LowerExtension
 * first cut down to the file name, so that a dot in a folder's name is not taken for an extension.
 * ShippedFile builds two candidates and leaves the choice to ShippedPath.
 */
#include "base/paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace kadrix {

std::string FolderPart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNamePart(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string StemOf(std::string_view path) {
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    // A leading dot counts too: ".profile" has an empty stem, and LowerExtension gives all of it.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string LowerExtension(std::string_view path) {
    const std::string name = FileNamePart(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : AsciiLower(std::string_view(name).substr(dot));
}

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "./";
        // readlink cuts a long target without an error, so a result that fills the buffer may be
        // incomplete and is read again into twice the space.
        if (static_cast<std::size_t>(n) < buffer.size()) return FolderPart(std::string_view(buffer.data(), std::size_t(n)));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ShippedFile(const std::string& programFolder, const std::string& dataFolder, const std::string& name) {
    return ShippedPath(programFolder, name, dataFolder + name);
}

std::string ShippedPath(const std::string& programFolder, const std::string& beside, const std::string& installed) {
    const std::string here = programFolder + beside;
    std::error_code error;
    const bool folder = !beside.empty() && beside.back() == '/';
    if (folder ? std::filesystem::is_directory(here, error) : std::filesystem::is_regular_file(here, error))
        return here;
    // The installed path is returned unchecked, so the caller finds out on opening it.
    return std::filesystem::path(programFolder + installed).lexically_normal().string();
}

}  // namespace kadrix
