#pragma once

#include <cstdint>

namespace kadrix {

// The frame's place on the picture in picture pixels: its left and top edges
// and its width; its height follows from the target's shape.
struct FramePlace {
    std::int32_t left = 0, top = 0, width = 0;
    bool operator==(const FramePlace&) const = default;
};

}  // namespace kadrix
