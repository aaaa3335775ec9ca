#include "settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>
#include <type_traits>

#include "base/error.h"
#include "base/file_bytes.h"
#include "base/file_descriptor.h"
#include "base/paths.h"
#include "base/replace_file.h"
#include "base/translation.h"
#include "base/whole_number.h"
#include "document/recent_files.h"
#include "program/setting_table.h"
#include "program/state.h"
#include "settings/ini_file.h"
#include "view/target_size.h"

namespace kadrix {
namespace {

// What the settings are read into and written from: the state's parts, and the
// values the file holds in another form than the state (the folders, the quality
// on the settings' scale, the window's rectangle). Const for writing.
template <bool kConst>
struct SettingValues {
    template <class T>
    using Ref = std::conditional_t<kConst, const T&, T&>;
    Ref<TargetSize> target;
    Ref<ViewState> view;
    Ref<OutputSettings> output;
    Ref<ReadingSettings> reading;
    Ref<std::string> openDir, saveDir;
    Ref<std::int32_t> quality;
    Ref<ScreenRect> window;
};

// The key's whole number, or the fallback; then brought into low..high.
std::int32_t ReadNumber(const IniFile& file, std::string_view section, std::string_view key, std::int32_t fallback,
                        std::int32_t low = kNoLow, std::int32_t high = kNoHigh) {
    const auto text = file.read(section, key);
    return std::clamp(text ? ReadWholeNumber(*text, fallback) : fallback, low, high);
}

template <class Value>
void ReadSetting(const IniFile& file, const NumberSetting<Value>& row, const SettingValues<false>& values,
                 const std::string&) {
    const std::int32_t value = ReadNumber(file, row.section, row.key, row.fallback, row.low, row.high);
    row.value(values) = row.accepts == nullptr || row.accepts(value) ? value : row.fallback;
}
template <class Value>
void ReadSetting(const IniFile& file, const SwitchSetting<Value>& row, const SettingValues<false>& values,
                 const std::string&) {
    row.value(values) = ReadNumber(file, row.section, row.key, row.fallback ? 1 : 0) != 0;
}
template <class Value>
void ReadSetting(const IniFile& file, const TextSetting<Value>& row, const SettingValues<false>& values,
                 const std::string&) {
    std::string text = file.read(row.section, row.key).value_or(std::string(row.fallback));
    row.value(values) = row.accepts == nullptr || row.accepts(text) ? std::move(text) : std::string(row.fallback);
}
template <class Value>
void ReadSetting(const IniFile& file, const SizeListSetting<Value>& row, const SettingValues<false>& values,
                 const std::string&) {
    row.value(values) = ReadOutputSizeList(file.read(row.section, row.key).value_or(""));
}
template <class Value>
void ReadSetting(const IniFile& file, const FolderSetting<Value>& row, const SettingValues<false>& values,
                 const std::string& defaultFolder) {
    row.value(values) = file.read(row.section, row.key).value_or(defaultFolder);
}

template <class Value>
void WriteSetting(IniFile& file, const NumberSetting<Value>& row, const SettingValues<true>& values) {
    file.write(row.section, row.key, std::to_string(row.value(values)));
}
template <class Value>
void WriteSetting(IniFile& file, const SwitchSetting<Value>& row, const SettingValues<true>& values) {
    file.write(row.section, row.key, row.value(values) ? "1" : "0");
}
template <class Value>
void WriteSetting(IniFile& file, const TextSetting<Value>& row, const SettingValues<true>& values) {
    file.write(row.section, row.key, row.value(values));
}
template <class Value>
void WriteSetting(IniFile& file, const SizeListSetting<Value>& row, const SettingValues<true>& values) {
    file.write(row.section, row.key, OutputSizeListText(row.value(values)));
}
template <class Value>
void WriteSetting(IniFile& file, const FolderSetting<Value>& row, const SettingValues<true>& values) {
    file.write(row.section, row.key, row.value(values));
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

constexpr std::string_view kRecentSection = "Recent";

// The [Recent] section: File1 the most recent; an empty or missing key ends nothing,
// so a list edited by hand with a gap still reads whole.
std::string RecentKey(std::size_t index) { return "File" + std::to_string(index + 1); }

std::vector<std::string> ReadRecentFiles(const IniFile& file) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
        const std::optional<std::string> path = file.read(kRecentSection, RecentKey(i));
        if (path && !path->empty() && std::find(paths.begin(), paths.end(), *path) == paths.end())
            paths.push_back(*path);
    }
    return paths;
}

// Written as the folders are, as they stand; keys beyond the list go.
void WriteRecentFiles(const std::vector<std::string>& paths, IniFile& file) {
    for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
        if (i < paths.size())
            file.write(kRecentSection, RecentKey(i), paths[i]);
        else
            file.remove(kRecentSection, RecentKey(i));
    }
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
    std::int32_t quality = 0;
    ScreenRect window;
    const SettingValues<false> values{target, view, output, reading, memory.OpenDir, memory.SaveDir, quality, window};
    std::apply([&](const auto&... row) { (ReadSetting(file, row, values, defaultFolder), ...); }, kSettingRows);
    memory.LastSaveDir = memory.SaveDir;
    output.JpegQuality = JpegQualityOf(quality);
    memory.RecentFiles = ReadRecentFiles(file);
    ApplyTargetSize(target, view, status);
    mainWindow.setWindowRect(KeepOnScreen(window, mainWindow.screenRects()));
}

void StoreSettings(const TargetSize& target, const ViewState& view, const OutputSettings& output,
                   const ReadingSettings& reading, const DialogMemory& memory, const MainWindowFrame& mainWindow, IniFile& file) {
    // The folder of the last file opened, made absolute so that a file named on
    // the command line by a relative path does not store an empty folder.
    const std::string openDir =
        memory.OpenDialogFileName.empty() ? memory.OpenDir : FolderPart(FullPath(memory.OpenDialogFileName));
    const std::int32_t quality = QualitySettingOf(output.JpegQuality);
    const ScreenRect window = mainWindow.windowRect();
    const SettingValues<true> values{target, view, output, reading, openDir, memory.LastSaveDir, quality, window};
    std::apply([&](const auto&... row) { (WriteSetting(file, row, values), ...); }, kSettingRows);
    WriteRecentFiles(memory.RecentFiles, file);
}

void SaveSettings(const TargetSize& target, const ViewState& view, const OutputSettings& output,
                  const ReadingSettings& reading, const DialogMemory& memory, const MainWindowFrame& mainWindow, const SettingsPlace& place) {
    if (place.path.empty()) return;
    const auto failed = [&] { return UserError(Filled(Translated("Unable to write to {1}"), {FullPath(place.path)})); };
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
