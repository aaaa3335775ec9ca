#include "settings/ini_file.h"

#include "base/paths.h"

namespace kadrix {
namespace {

constexpr std::size_t kMaxValueBytes = 2047;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

// The name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Key and raw value of a "key=value" line, or nothing.
std::optional<std::pair<std::string_view, std::string_view>> Entry(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || SectionName(line)) return std::nullopt;
    return std::pair{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    // Editors may start a UTF-8 file with the mark; left in, it would hide the
    // first line's section or key.
    if (text.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        Line line;
        if (lf == std::string_view::npos) {
            line.content = std::string(text);
            text = {};
        } else {
            std::string_view content = text.substr(0, lf);
            const bool crlf = !content.empty() && content.back() == '\r';
            if (crlf) content.remove_suffix(1);
            line.content = std::string(content);
            line.end = crlf ? "\r\n" : "\n";
            text.remove_prefix(lf + 1);
        }
        lines_.push_back(std::move(line));
    }
}

std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].content);
        if (name && SameName(*name, section)) return i;
    }
    return std::nullopt;
}

std::size_t IniFile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].content)) ++i;
    return i;
}

std::optional<std::size_t> IniFile::findKey(std::size_t header, std::string_view key) const {
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const auto entry = Entry(lines_[i].content);
        if (entry && SameName(entry->first, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) const {
    const auto header = findSection(section);
    if (!header) return std::nullopt;
    const auto at = findKey(*header, key);
    if (!at) return std::nullopt;
    std::string_view value = Entry(lines_[*at].content)->second;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // A value ends at a NUL, as the C strings the format was made for do; the
    // bytes after one would otherwise reach file names and texts.
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, kMaxValueBytes));
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    Line entry{std::string(key) + "=" + std::string(value), "\r\n"};
    const auto header = findSection(section);
    if (!header) {
        // A last line without its end gets one, so the new section starts a line.
        if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
        std::string sectionLine = "[";
        sectionLine += section;
        sectionLine += ']';
        lines_.push_back({std::move(sectionLine), "\r\n"});
        lines_.push_back(std::move(entry));
        return;
    }
    if (const auto at = findKey(*header, key)) {
        lines_[*at] = std::move(entry);
        return;
    }
    // After the section's last line that is not blank: blank lines before the
    // next section stay between the two.
    std::size_t insert = sectionEnd(*header);
    while (insert > *header + 1 && Trim(lines_[insert - 1].content).empty()) --insert;
    if (lines_[insert - 1].end.empty()) lines_[insert - 1].end = "\r\n";
    lines_.insert(lines_.begin() + std::ptrdiff_t(insert), std::move(entry));
}

void IniFile::remove(std::string_view section, std::string_view key) {
    const auto header = findSection(section);
    if (!header) return;
    if (const auto at = findKey(*header, key)) lines_.erase(lines_.begin() + std::ptrdiff_t(*at));
}

std::string IniFile::text() const {
    std::string out(byteOrderMark_ ? kByteOrderMark : std::string_view());
    for (const Line& line : lines_) out.append(line.content).append(line.end);
    return out;
}

}  // namespace kadrix
