#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrix {

// An INI text file kept line by line, so that writing a key leaves every other
// line exactly as it was. Sections "[name]" and "key=value" entries are matched
// without regard to (ASCII) case; the first match counts. A UTF-8 byte-order
// mark at the start of the file is kept apart from its first line.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // The value of the key: blanks around "=" and at the end dropped, one pair of
    // matching quotes (double or single) around it removed, then up to its first
    // NUL byte, if any, and at most 2047 bytes. Nothing when the section or the
    // key is absent.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;

    // Replaces the key's line where it stands, adds a missing key after the last
    // entry of its section and a missing section at the end. New lines end in CR LF.
    void write(std::string_view section, std::string_view key, std::string_view value);

    // Takes the key's line out; nothing happens when the key is absent.
    void remove(std::string_view section, std::string_view key);

    // The whole file, with its byte-order mark if it had one.
    std::string text() const;

private:
    struct Line {
        std::string content;  // without its line end
        std::string end;      // "\r\n", "\n", or "" for a last line without one
    };
    // Index of the section's header line, if any.
    std::optional<std::size_t> findSection(std::string_view section) const;
    // Index of the key's line within the section that starts at header.
    std::optional<std::size_t> findKey(std::size_t header, std::string_view key) const;
    // One past the section's last line.
    std::size_t sectionEnd(std::size_t header) const;

    bool byteOrderMark_ = false;
    std::vector<Line> lines_;
};

}  // namespace kadrix
