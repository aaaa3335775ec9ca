/*
 * Splits an output name pattern once into a list of pieces, literal text or placeholder, and then
 * joins those pieces into a name for each input and size. Pattern mistakes surface in the
 * constructor, before any name is made; only a result that depends on the input is checked in
 * expand. Both report through UserError.
 */
#include "batch/output_name.h"

#include <algorithm>

#include "base/error.h"
#include "base/translation.h"

namespace kadrix {
namespace {

// Quotes the pattern as it stands, so it is used only once the control-character check has passed.
UserError BadPattern(std::string_view pattern, const std::string& why) {
    return UserError("--name \"" + std::string(pattern) + "\": " + why);
}

// Without the cast, where char is signed, the bytes of UTF-8 letters (0x80 and up) would be
// negative and count as below 0x20.
bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

NamePattern::NamePattern(std::string_view pattern) : pattern_(pattern) {
    // Each message about a file starts a line with its path: a new line in the name
    // would start a line of its own there. The pattern is not shown, for the same reason.
    if (std::any_of(pattern.begin(), pattern.end(), IsControlCharacter))
        throw UserError("--name: " + Translated("a name must not contain control characters, such as a new line"));
    if (pattern.find('/') != std::string_view::npos)
        throw BadPattern(pattern, Translated("a name must not contain \"/\" (use -o for the folder)"));
    std::size_t at = 0;
    // "{stem}_{w}x{h}.jpg" becomes Stem, "_", Width, "x", Height, ".jpg". An empty pattern gives
    // no pieces and is refused only by expand.
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        if (open != at) {
            // With no "{" left, open is npos and substr cuts the huge count to the rest of the
            // pattern. A "}" outside a placeholder is kept as text.
            pieces_.push_back({Field::Text, std::string(pattern.substr(at, open - at)), 0});
            if (open == std::string_view::npos) break;
        }
        const std::size_t close = pattern.find('}', open);
        if (close == std::string_view::npos) throw BadPattern(pattern, Translated("\"{\" without \"}\""));
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        // Names must match exactly: "{W}", "{}", "{n:0}" and "{n:12}" all end in the error below.
        if (name == "stem")
            pieces_.push_back({Field::Stem, {}, 0});
        else if (name == "w")
            pieces_.push_back({Field::Width, {}, 0});
        else if (name == "h")
            pieces_.push_back({Field::Height, {}, 0});
        else if (name == "n")
            pieces_.push_back({Field::Number, {}, 0});
        else if (name.size() == 3 && name.starts_with("n:") && name[2] >= '1' && name[2] <= '9')
            pieces_.push_back({Field::Number, {}, name[2] - '0'});
        else
            // TRANSLATORS: {{1}} is the unknown placeholder in its braces; the known ones are typed as they are.
            throw BadPattern(pattern,
                             Filled(Translated("unknown placeholder {{1}} (known: {stem}, {w}, {h}, {n}, {n:WIDTH} "
                                               "with WIDTH 1 to 9)"),
                                    {name}));
        at = close + 1;
    }
}

std::string NamePattern::expand(std::string_view stem, std::int32_t width, std::int32_t height,
                                std::int64_t number) const {
    std::string name;
    for (const Piece& piece : pieces_) {
        switch (piece.field) {
            case Field::Text: name += piece.text; break;
            case Field::Stem: name += stem; break;
            case Field::Width: name += std::to_string(width); break;
            case Field::Height: name += std::to_string(height); break;
            case Field::Number: {
                const std::string digits = std::to_string(number);
                // The comparison keeps the unsigned subtraction from wrapping. With {n:3}, 7 gives
                // 007 and 1234 stays whole; a plain {n} has width 0 and gets no zeros.
                if (digits.size() < std::size_t(piece.digits)) name.append(std::size_t(piece.digits) - digits.size(), '0');
                name += digits;
                break;
            }
        }
    }
    if (name.empty() || name == "." || name == "..")
        throw BadPattern(pattern_, Filled(Translated("gives the name \"{1}\" for \"{2}\", which is no file name"),
                                          {name, stem}));
    return name;
}

}  // namespace kadrix
