#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "base/picture.h"

namespace kadrix::testing {

// The area-weighted mean straight from its definition, one destination cell at a
// time in double precision: cell (i, j) spans x + i * w / W .. x + (i + 1) * w / W
// across and likewise down, and every source pixel inside the source counts with
// the area it shares with the cell. A cell sharing no area with the source has no
// mean (inside is false).
struct ReferenceCell {
    bool inside = false;
    double red = 0, green = 0, blue = 0;
};

inline std::vector<ReferenceCell> ReferenceResample(const Picture& source, std::int32_t x, std::int32_t y,
                                                    std::int32_t w, std::int32_t h, std::int32_t width,
                                                    std::int32_t height) {
    std::vector<ReferenceCell> cells(std::size_t(width) * std::size_t(height));
    if (w <= 0 || h <= 0 || source.empty()) return cells;
    const double sx = double(w) / width, sy = double(h) / height;
    for (std::int32_t j = 0; j < height; ++j) {
        const double top = std::max(y + j * sy, 0.0);
        const double bottom = std::min(y + (j + 1) * sy, double(source.height()));
        for (std::int32_t i = 0; i < width; ++i) {
            const double left = std::max(x + i * sx, 0.0);
            const double right = std::min(x + (i + 1) * sx, double(source.width()));
            ReferenceCell& cell = cells[std::size_t(j) * std::size_t(width) + std::size_t(i)];
            if (right <= left || bottom <= top) continue;
            double area = 0;
            for (std::int32_t q = std::int32_t(top); q < bottom; ++q) {
                const double dy = std::min(bottom, q + 1.0) - std::max(top, double(q));
                for (std::int32_t p = std::int32_t(left); p < right; ++p) {
                    const double a = dy * (std::min(right, p + 1.0) - std::max(left, double(p)));
                    const Pixel px = source.at(p, q);
                    cell.red += a * RedOf(px);
                    cell.green += a * GreenOf(px);
                    cell.blue += a * BlueOf(px);
                    area += a;
                }
            }
            cell.inside = true;
            cell.red /= area;
            cell.green /= area;
            cell.blue /= area;
        }
    }
    return cells;
}

inline Picture RandomPicture(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    std::mt19937 random(seed);
    Picture picture(width, height);
    for (std::size_t k = 0; k < picture.pixelCount(); ++k) picture.data()[k] = 0xFF000000u | (random() & 0xFFFFFFu);
    return picture;
}

}  // namespace kadrix::testing
