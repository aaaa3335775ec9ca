#pragma once

#include <functional>

#include "base/picture.h"

namespace kadrix {

// The top-left corner of the picture, wanted before the read ends: `width` x
// `height` pixels of it (or fewer, as far as the picture goes). `show` is
// called on the reading thread with a copy of it: final, those are the
// picture's own pixels; otherwise they are a progressive file's picture from
// its first scan, and final ones follow.
struct FirstLookRequest {
    int width = 0;
    int height = 0;
    std::function<void(Picture&& corner, bool final)> show;
    // Called on the reading thread once the file's header has been read and the
    // picture's memory is taken, before any pixel is decoded, when a corner will
    // be given: the picture shown so far may give its memory up. May be empty.
    std::function<void()> begun;
};

}  // namespace kadrix
