#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kadrix {

struct AppState;
class Shell;

// Where LoadSettings reads its keys; a missing file answers nothing for every key.
class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    virtual std::optional<std::string> read(std::string_view section, std::string_view key) const = 0;
};

class NoSettings : public SettingsSource {
public:
    std::optional<std::string> read(std::string_view, std::string_view) const override { return std::nullopt; }
};

// Reads every setting into the program state, applies the target size and the
// check mark, and places the main window.
void LoadSettings(AppState& state, Shell& shell, const SettingsSource& source);

}  // namespace kadrix
