#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "batch/frame_rect.h"
#include "batch/output_name.h"
#include "program/output_size.h"
#include "program/setting_table.h"

namespace kadrix {

// Exit statuses of kadrix-batch.
inline constexpr int kExitSuccess = 0;  // every file done
inline constexpr int kExitFailed = 1;   // some file failed, or a folder held no picture (each said on standard error)
inline constexpr int kExitUsage = 2;    // the command line cannot be carried out, or gave nothing to work on; nothing was written

// "240x320" -> 240 x 320; each side 1 to 65500, the most JPEG holds. Throws UserError.
OutputSize ParseOutputSize(const std::string& text);

// What the command line asks for.
struct BatchOptions {
    std::vector<OutputSize> sizes;
    Anchor anchor = Anchor::Center;
    int quality = kQualitySetting.fallback;  // the Settings dialog's scale; libjpeg gets JpegQualityOf it
    std::optional<std::int32_t> maxKilobytes;
    std::string outputFolder = ".";
    NamePattern name;
    bool overwrite = false;
    int jobs = 1;
    std::vector<std::string> inputs;  // files and folders, as given
};

// The options to run with, or, when --help or --version was answered or the
// command line was refused (said on err), the exit status to end with.
struct CommandLine {
    std::optional<BatchOptions> options;
    int exitStatus = kExitSuccess;
};
CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                             std::ostream& err);

}  // namespace kadrix
