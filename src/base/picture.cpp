/*
 * Owns one block of pixels and decides when it is reused, replaced or freed. Sizes and copies go
 * through resize, which calls release and then allocate when the block held does not suit; moves
 * hand the block over instead. capacity_ is the block's size and also what tells release how it
 * was obtained, so it must change together with pixels_.
 */
#include "base/picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/huge_pages.h"

namespace kadrix {
namespace {

// Below this a plain allocation is cheaper than a mapping of its own.
constexpr std::size_t kMapThreshold = 1u << 20;

}  // namespace

Picture::Picture(int width, int height) { resize(width, height); }

Picture::Picture(int width, int height, Pixel fillPixel) : Picture(width, height) { fill(fillPixel); }

Picture::~Picture() { release(); }

Picture::Picture(const Picture& other) : transparentColor(other.transparentColor), format(other.format) {
    resize(other.width_, other.height_);
    // An empty picture may have a null pixels_, which memcpy must not be given even for zero
    // bytes.
    if (pixelCount() != 0) std::memcpy(pixels_, other.pixels_, pixelCount() * sizeof(Pixel));
}

Picture& Picture::operator=(const Picture& other) {
    if (this != &other) {
        resize(other.width_, other.height_);
        if (pixelCount() != 0) std::memcpy(pixels_, other.pixels_, pixelCount() * sizeof(Pixel));
        transparentColor = other.transparentColor;
        format = other.format;
    }
    return *this;
}

Picture::Picture(Picture&& other) noexcept
    : transparentColor(other.transparentColor),
      format(other.format),
      width_(other.width_),
      height_(other.height_),
      capacity_(other.capacity_),
      pixels_(other.pixels_) {
    // The source gives up the block, else both destructors would free it. It is left as an empty
    // picture that resize can fill again.
    other.width_ = other.height_ = 0;
    other.capacity_ = 0;
    other.pixels_ = nullptr;
    other.transparentColor.reset();
}

Picture& Picture::operator=(Picture&& other) noexcept {
    if (this != &other) {
        release();
        width_ = other.width_;
        height_ = other.height_;
        capacity_ = other.capacity_;
        pixels_ = other.pixels_;
        transparentColor = other.transparentColor;
        format = other.format;
        other.width_ = other.height_ = 0;
        other.capacity_ = 0;
        other.pixels_ = nullptr;
        other.transparentColor.reset();
    }
    return *this;
}

void Picture::fill(Pixel p) { std::fill_n(pixels_, pixelCount(), p); }

void Picture::resize(int width, int height) {
    // An empty size keeps the block for later use: resize(5, 0) leaves a width of 5 and a
    // pixelCount of 0.
    if (width <= 0 || height <= 0) {
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        return;
    }
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // Memory is kept for a picture no larger, and given back when a much
    // smaller one would leave most of it unused.
    if (count > capacity_ || count < capacity_ / 4) {
        // With 1000 pixels held, counts from 250 to 1000 keep the block, while 249 or 1001 replace
        // it. Releasing first means that both blocks are never held at once, and that a bad_alloc
        // leaves an empty picture, not a dangling pointer.
        release();
        allocate(count);
    }
    width_ = width;
    height_ = height;
}

void Picture::allocate(std::size_t count) {
    // Checked before the multiplication, which could otherwise wrap round to a block far too
    // small.
    if (count > SIZE_MAX / sizeof(Pixel)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(Pixel);
    if (bytes >= kMapThreshold) {
        std::size_t mapped = 0;
        void* p = MapHugePages(bytes, mapped);
        if (p == nullptr) throw std::bad_alloc();
        pixels_ = static_cast<Pixel*>(p);
        capacity_ = mapped / sizeof(Pixel);
    } else {
        pixels_ = static_cast<Pixel*>(::operator new(bytes));
        capacity_ = count;
    }
}

void Picture::release() {
    if (pixels_ != nullptr) {
        const std::size_t bytes = capacity_ * sizeof(Pixel);
        // Repeats the choice made in allocate: 262144 pixels are 1048576 bytes and were mapped,
        // one pixel fewer came from operator new.
        if (bytes >= kMapThreshold)
            UnmapHugePages(pixels_, bytes);
        else
            ::operator delete(pixels_);
    }
    pixels_ = nullptr;
    capacity_ = 0;
    width_ = height_ = 0;
}

bool operator==(const Picture& a, const Picture& b) {
    // format is left out, so pictures decoded from different depths can be equal.
    if (a.width_ != b.width_ || a.height_ != b.height_ || a.transparentColor != b.transparentColor) return false;
    return a.pixelCount() == 0 || std::memcmp(a.pixels_, b.pixels_, a.pixelCount() * sizeof(Pixel)) == 0;
}

}  // namespace kadrix
