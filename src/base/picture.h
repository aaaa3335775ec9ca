#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kadrix {

// A pixel is 0xFFRRGGBB in native order: the memory layout of QImage::Format_RGB32.
using Pixel = std::uint32_t;

constexpr Pixel MakePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
constexpr std::uint8_t RedOf(Pixel p) { return std::uint8_t(p >> 16); }
constexpr std::uint8_t GreenOf(Pixel p) { return std::uint8_t(p >> 8); }
constexpr std::uint8_t BlueOf(Pixel p) { return std::uint8_t(p); }

// What a decoder delivered, kept as a note: the pixels are always expanded to colours.
struct PixelFormat {
    bool palette = false;
    int bitsPerPixel = 32;
};

// The one pixel buffer of the program. Rows run top to bottom without padding.
// Large buffers are backed by transparent huge pages: first touching 4 KiB pages
// costs far more than the pixel work on a 50-megapixel photo.
class Picture {
public:
    Picture() = default;
    // Pixels are left uninitialised; the caller writes every one.
    Picture(int width, int height);
    Picture(int width, int height, Pixel fill);
    ~Picture();

    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    std::size_t pixelCount() const { return std::size_t(width_) * std::size_t(height_); }

    Pixel* data() { return pixels_; }
    const Pixel* data() const { return pixels_; }
    Pixel* row(int y) { return pixels_ + std::size_t(y) * std::size_t(width_); }
    const Pixel* row(int y) const { return pixels_ + std::size_t(y) * std::size_t(width_); }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }
    void fill(Pixel p);

    // Reallocates when the pixel count grows, or shrinks below a quarter of the
    // memory held; contents are undefined afterwards.
    void resize(int width, int height);

    std::optional<Pixel> transparentColor;
    PixelFormat format;

    friend bool operator==(const Picture& a, const Picture& b);

private:
    void allocate(std::size_t count);
    void release();

    int width_ = 0;
    int height_ = 0;
    std::size_t capacity_ = 0;  // in pixels
    Pixel* pixels_ = nullptr;
};

}  // namespace kadrix
