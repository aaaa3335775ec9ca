#include "settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/file_descriptor.h"
#include "base/paths.h"
#include "base/replace_file.h"
#include "base/whole_number.h"
#include "program/state.h"
#include "settings/ini_file.h"
#include "view/target_size.h"

namespace kadrix {
namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

std::string ReadText(const IniFile& file, std::string_view section, std::string_view key,
                     const std::string& fallback) {
    return file.read(section, key).value_or(fallback);
}

// The key's whole number, or the fallback; then brought into low..high, so a
// value typed by hand can never drive the program outside what it handles.
std::int32_t ReadInteger(const IniFile& file, std::string_view section, std::string_view key, std::int32_t fallback,
                         std::int32_t low = std::numeric_limits<std::int32_t>::min(), std::int32_t high = kMaxInt) {
    const auto text = file.read(section, key);
    return std::clamp(text ? ReadWholeNumber(*text, fallback) : fallback, low, high);
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The program was installed: the install puts the help page in the data folder,
// while a build tree, and a copy taken from one, have it beside the executable.
// Write permission says nothing here: root, or a user who installed under
// ~/.local, may write to bin/ too.
bool IsInstalled(const std::string& programFolder, const std::string& dataFromProgram) {
    return !IsFile(programFolder + "help.htm") && IsFile(programFolder + dataFromProgram + "help.htm");
}

// XDG_PICTURES_DIR of user-dirs.dirs (a line XDG_PICTURES_DIR="$HOME/Pictures"
// or with an absolute path), when that folder exists.
std::optional<std::string> PicturesFolder(const std::string& configHome, const std::string& home) {
    std::string text;
    try {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(configHome + "/user-dirs.dirs");
        text.assign(bytes.begin(), bytes.end());
    } catch (const UserError&) {
        return std::nullopt;
    }
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
        std::string value(line.substr(kKey.size(), line.size() - kKey.size() - 1));
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        if (value.starts_with("/") && IsFolder(value)) return WithSlash(value);
    }
    return std::nullopt;
}

// The settings file as read: its lines, none when there is no file to read,
// and whether it was left unread for its size.
struct SettingsText {
    IniFile file;
    bool tooLarge = false;
};

// Reads no more than kMaxSettingsFileBytes + 1 bytes, so that a huge file costs
// neither time nor memory. Only a regular file is read: the type is checked on
// the name before the open, so that a device is never opened, and again on the
// descriptor; the open does not wait, so a FIFO cannot hang it.
SettingsText ReadSettingsText(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    if (std::uint64_t(status.st_size) > kMaxSettingsFileBytes) return {IniFile(), true};
    // The file may grow meanwhile: the reading stops one byte past the limit.
    std::string text;
    text.reserve(std::size_t(status.st_size));
    char chunk[4096];
    while (text.size() <= kMaxSettingsFileBytes) {
        const std::size_t want = std::min(sizeof chunk, std::size_t(kMaxSettingsFileBytes + 1 - text.size()));
        const ssize_t n = read(file.get(), chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};  // unreadable: every key takes its default
        if (n == 0) break;
        text.append(chunk, std::size_t(n));
    }
    if (text.size() > kMaxSettingsFileBytes) return {IniFile(), true};
    return {IniFile(text), false};
}

}  // namespace

SettingsPlace LocateSettings(const std::string& programFolder, const char* (*getenv)(const char*),
                             const std::string& dataFromProgram) {
    std::error_code ec;
    if (!IsInstalled(programFolder, dataFromProgram) &&
        (access(programFolder.c_str(), W_OK) == 0 || std::filesystem::exists(programFolder + "set.ini", ec)))
        return {programFolder + "set.ini", programFolder};
    const char* homeValue = getenv("HOME");
    const std::string home = homeValue != nullptr && *homeValue == '/' ? homeValue : "/";
    const char* configValue = getenv("XDG_CONFIG_HOME");
    std::string configHome = configValue != nullptr && *configValue == '/' ? configValue : WithSlash(home) + ".config";
    while (configHome.size() > 1 && configHome.back() == '/') configHome.pop_back();
    return {configHome + "/kadrix/set.ini", PicturesFolder(configHome, home).value_or(WithSlash(home))};
}

IniFile ReadSettingsFile(const SettingsPlace& place) {
    // A missing, unreadable or oversized file: every key takes its default.
    return place.path.empty() ? IniFile() : ReadSettingsText(place.path).file;
}

ScreenRect KeepOnScreen(ScreenRect window, const std::vector<ScreenRect>& screens) {
    const auto overlaps = [&](const ScreenRect& s) {
        return std::int64_t(window.left) < std::int64_t(s.left) + s.width &&
               std::int64_t(s.left) < std::int64_t(window.left) + window.width &&
               std::int64_t(window.top) < std::int64_t(s.top) + s.height &&
               std::int64_t(s.top) < std::int64_t(window.top) + window.height;
    };
    if (screens.empty() || std::any_of(screens.begin(), screens.end(), overlaps)) return window;
    const ScreenRect& primary = screens.front();
    return {primary.left, primary.top, std::min(window.width, primary.width), std::min(window.height, primary.height)};
}

void LoadSettings(TargetSize& target, ViewState& view, OutputSettings& output, ReadingSettings& reading,
                  DialogMemory& memory, StatusPanels& status, MainWindowFrame& mainWindow, const IniFile& file,
                  const std::string& defaultFolder) {
    memory.OpenDir = ReadText(file, "Directories", "OpenDir", defaultFolder);
    memory.SaveDir = ReadText(file, "Directories", "SaveDir", defaultFolder);
    memory.LastSaveDir = memory.SaveDir;

    output.JpegQuality = ReadInteger(file, "Settings", "Quality", 7, 1, 10) * 10;
    view.ScaleStep = ReadInteger(file, "Settings", "Step", 5, 1, 20);
    target.TargetWidth = ReadInteger(file, "Settings", "SizeX", 240, 1);
    target.TargetHeight = ReadInteger(file, "Settings", "SizeY", 320, 1);
    target.OtherWidth = ReadInteger(file, "Settings", "OtherX", 640, 1);
    target.OtherHeight = ReadInteger(file, "Settings", "OtherY", 480, 1);
    ApplyTargetSize(target, view, status);

    // Only a Size entry takes the mark; any other number leaves "240 x 320" checked.
    const std::int32_t check = ReadInteger(file, "Settings", "Check", -1);
    if (const auto item = ComponentByNumber(check); item && IsSizeEntry(*item)) target.CheckedSizeItem = check;

    output.AutoFileName = ReadText(file, "Settings", "AutoFileName", "Photo");
    output.FileCounter = ReadInteger(file, "Settings", "FCount", 0, 0);
    output.AutoSaveEnabled = ReadInteger(file, "Settings", "AutoFNCheck", 1) != 0;

    ScreenRect window;
    window.left = ReadInteger(file, "Form Settings", "Left", 0);
    window.top = ReadInteger(file, "Form Settings", "Top", 0);
    window.width = ReadInteger(file, "Form Settings", "Width", 700, 1);
    window.height = ReadInteger(file, "Form Settings", "Height", 500, 1);
    mainWindow.setWindowRect(KeepOnScreen(window, mainWindow.screenRects()));

    // Read after the sixteen keys: files without them load as before.
    output.SizeLimit.enabled = ReadInteger(file, "Settings", "SizeLimit", 0) != 0;
    output.SizeLimit.kilobytes = ReadInteger(file, "Settings", "SizeLimitKB", 50, 1, 100000);
    reading.Upright = ReadInteger(file, "Settings", "Upright", 1) != 0;
    reading.Preload = ReadInteger(file, "Settings", "Preload", 1) != 0;
}

void StoreSettings(const TargetSize& target, const ViewState& view, const OutputSettings& output,
                   const ReadingSettings& reading, const DialogMemory& memory, const MainWindowFrame& mainWindow, IniFile& file) {
    // The folder of the last file opened, made absolute so that a file named on
    // the command line by a relative path does not store an empty folder.
    file.write("Directories", "OpenDir",
               memory.OpenDialogFileName.empty() ? memory.OpenDir : FolderPart(FullPath(memory.OpenDialogFileName)));
    file.write("Directories", "SaveDir", memory.LastSaveDir);

    const auto number = [&](std::string_view key, std::int32_t value) {
        file.write("Settings", key, std::to_string(value));
    };
    number("Quality", output.JpegQuality / 10);
    number("Step", view.ScaleStep);
    number("SizeX", target.TargetWidth);
    number("SizeY", target.TargetHeight);
    number("OtherX", target.OtherWidth);
    number("OtherY", target.OtherHeight);
    number("Check", target.CheckedSizeItem);
    file.write("Settings", "AutoFileName", output.AutoFileName);
    number("FCount", output.FileCounter);
    file.write("Settings", "AutoFNCheck", output.AutoSaveEnabled ? "1" : "0");

    const ScreenRect window = mainWindow.windowRect();
    file.write("Form Settings", "Left", std::to_string(window.left));
    file.write("Form Settings", "Top", std::to_string(window.top));
    file.write("Form Settings", "Width", std::to_string(window.width));
    file.write("Form Settings", "Height", std::to_string(window.height));

    file.write("Settings", "SizeLimit", output.SizeLimit.enabled ? "1" : "0");
    number("SizeLimitKB", output.SizeLimit.kilobytes);
    file.write("Settings", "Upright", reading.Upright ? "1" : "0");
    file.write("Settings", "Preload", reading.Preload ? "1" : "0");
}

void SaveSettings(const TargetSize& target, const ViewState& view, const OutputSettings& output,
                  const ReadingSettings& reading, const DialogMemory& memory, const MainWindowFrame& mainWindow, const SettingsPlace& place) {
    if (place.path.empty()) return;
    const auto failed = [&] { return UserError("Unable to write to " + FullPath(place.path)); };
    // The file as it is now, so that lines written by hand during the run survive too.
    SettingsText old = ReadSettingsText(place.path);
    // A file too large was not read, so writing the settings would lose its lines: it stays.
    if (old.tooLarge) throw failed();
    IniFile& file = old.file;
    StoreSettings(target, view, output, reading, memory, mainWindow, file);
    const std::string text = file.text();
    try {
        std::error_code ec;
        std::filesystem::create_directories(FolderPart(place.path), ec);
        ReplaceFile(place.path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const UserError&) {
        throw failed();
    }
}

}  // namespace kadrix
