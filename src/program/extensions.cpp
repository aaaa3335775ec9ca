#include "program/extensions.h"

#include <cctype>

#include "base/translation.h"

namespace kadrix {
namespace {

// "*.JPG": the patterns are written in capitals; the dialog matches either case.
std::string Pattern(std::string_view lowerExtension) {
    std::string pattern = "*";
    for (const char c : lowerExtension) pattern += char(std::toupper(static_cast<unsigned char>(c)));
    return pattern;
}

}  // namespace

std::string OpenDialogFilter() {
    // The first choice's description is the program's own text, dots and all.
    std::string filter = Translated("All accessible (*.bmp, *jpg, *jpeg, *gif, *png)") + "|";
    for (const ImageExtension& e : kImageExtensions) {
        if (&e != kImageExtensions) filter += ';';
        filter += Pattern(e.lower);
    }
    for (const ImageFormatName& f : kImageFormatNames) {
        std::string shown, patterns;
        for (const ImageExtension& e : kImageExtensions) {
            if (e.format != f.format) continue;
            // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) of a
            // literal added to a temporary string.
            shown += shown.empty() ? "*" : ", *";
            shown += e.lower;
            if (!patterns.empty()) patterns += ';';
            patterns += Pattern(e.lower);
        }
        filter += '|';
        filter += f.name;
        filter += " (";
        filter += shown;
        filter += ")|";
        filter += patterns;
    }
    return filter;
}

}  // namespace kadrix
