#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/picture.h"

namespace kadrix::testing {

// A picture as lines of RRGGBB words, so that a failed comparison of two
// pictures prints both grids.
inline std::string Grid(const Picture& picture) {
    std::string text;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            char word[8];
            std::snprintf(word, sizeof word, "%06X ", unsigned(picture.at(x, y) & 0xFFFFFFu));
            text += word;
        }
        text += '\n';
    }
    return text;
}

// The grid of a picture given row by row, top to bottom.
inline std::string Grid(int width, std::initializer_list<Pixel> pixels) {
    const int height = int(pixels.size()) / width;
    Picture picture(width, height);
    int i = 0;
    for (Pixel p : pixels) picture.set(i % width, i / width, p), ++i;
    return Grid(picture);
}

inline constexpr Pixel kBlack = MakePixel(0, 0, 0);
inline constexpr Pixel kWhite = MakePixel(255, 255, 255);
inline constexpr Pixel kRed = MakePixel(255, 0, 0);
inline constexpr Pixel kGreen = MakePixel(0, 255, 0);
inline constexpr Pixel kBlue = MakePixel(0, 0, 255);

}  // namespace kadrix::testing
