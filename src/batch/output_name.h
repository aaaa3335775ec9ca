#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrix {

// The default output name: photo.jpg at 240 x 320 gives photo_240x320.jpg.
inline constexpr std::string_view kDefaultNamePattern = "{stem}_{w}x{h}.jpg";

// An output file name pattern (--name): literal text and the placeholders {stem}
// (the input's file name without its last extension), {w} and {h} (the target
// size), {n} (the input's running number, from 1) and {n:WIDTH} (the same, with
// zeros in front up to WIDTH digits, 1 to 9). A "{" always starts a placeholder.
class NamePattern {
public:
    // Throws UserError for an unknown placeholder, a "{" without its "}", a "/"
    // anywhere (names are made inside the output folder, never elsewhere), or a
    // control character (byte below 0x20, or 0x7F) anywhere.
    explicit NamePattern(std::string_view pattern = kDefaultNamePattern);

    // The name for one input and size. Throws UserError when it comes out empty,
    // "." or "..", which name no file of the folder.
    std::string expand(std::string_view stem, std::int32_t width, std::int32_t height, std::int64_t number) const;

private:
    enum class Field { Text, Stem, Width, Height, Number };
    struct Piece {
        Field field = Field::Text;
        std::string text;  // the literal text of a Text piece
        int digits = 0;    // a Number's zero-padded width
    };
    std::string pattern_;
    std::vector<Piece> pieces_;
};

}  // namespace kadrix
