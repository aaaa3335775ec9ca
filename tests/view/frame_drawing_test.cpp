#include "view/frame_drawing.h"

#include <string>

#include <gtest/gtest.h>

namespace kadrix {
namespace {

constexpr Pixel kBack = MakePixel(10, 20, 30);

// One character per pixel: B blue, w white, . background, # anything else.
std::string Row(const Picture& p, int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x <= x1; ++x) {
        const Pixel c = p.at(x, y);
        s += c == kFrameBlue ? 'B' : c == kFrameWhite ? 'w' : c == kBack ? '.' : '#';
    }
    return s;
}

std::string Column(const Picture& p, int x, int y0, int y1) {
    std::string s;
    for (int y = y0; y <= y1; ++y) s += Row(p, y, x, x);
    return s;
}

Picture Canvas(int w = 60, int h = 60) { return Picture(w, h, kBack); }

TEST(DrawFrame, TopEdgeDashesAndBlueCorners) {
    struct Case { int width; const char* topEdge; } cases[] = {
        // columns left .. left + width
        {9, "BBBBBBBBBB"},                          // too narrow for a dash
        {10, "BBBBBwwwwwB"},                        // one dash at +5..+9, corner at +10 blue
        {20, "BBBBBwwwwwBBBBBwwwwwB"},              // two dashes
        {24, "BBBBBwwwwwBBBBBwwwwwBBBBB"},          // no dash reaches the far corner
    };
    for (const auto& c : cases) {
        Picture p = Canvas();
        DrawFrame(p, 3, 20, c.width, 30);
        EXPECT_EQ(Row(p, 20, 3, 3 + c.width), c.topEdge) << "width " << c.width;
        EXPECT_EQ(p.at(2, 20), kBack);
    }
}

TEST(DrawFrame, SideDashesAlignToTheTop) {
    Picture p = Canvas();
    DrawFrame(p, 5, 2, 40, 20);
    EXPECT_EQ(Column(p, 5, 2, 22), "BBBBBwwwwwBBBBBwwwwwB");
    EXPECT_EQ(Row(p, 22, 5, 16), "BBBBBwwwwwBB");  // the bottom edge is aligned to its left end
    // The width handle (centre row 12) covers the middle of the right edge.
    EXPECT_EQ(Column(p, 45, 2, 8), "BBBBBww");
    EXPECT_EQ(Column(p, 45, 22, 22), "B");
}

TEST(DrawFrame, HandlesAreNineByNineRingsWithWhiteGaps) {
    Picture p = Canvas(80, 80);
    DrawFrame(p, 10, 10, 40, 7);  // H = 7: the width handle is centred on row 10 + 3
    const int cx = 50, cy = 13;
    EXPECT_EQ(Row(p, cy - 4, cx - 4, cx + 4), "BBBwwwBBB");
    EXPECT_EQ(Row(p, cy + 4, cx - 4, cx + 4), "BBBwwwBBB");
    EXPECT_EQ(Column(p, cx + 4, cy - 4, cy + 4), "BBBwwwBBB");
    EXPECT_EQ(Column(p, cx - 4, cy - 4, cy + 4), "BBBwwwBBB");
    // The inside is left alone, apart from the frame's own right edge through it.
    EXPECT_EQ(Row(p, cy, cx - 3, cx + 3), "...B...");
}

TEST(DrawFrame, HeightHandleOfA240x320FrameAtTheOrigin) {
    Picture p = Canvas(400, 400);
    DrawFrame(p, 0, 0, 240, 320);
    // Centre (120, 320): rows 316..324, columns 116..124.
    for (int y = 316; y <= 324; ++y) {
        EXPECT_NE(p.at(116, y), kBack) << y;
        EXPECT_NE(p.at(124, y), kBack) << y;
    }
    EXPECT_EQ(Row(p, 316, 115, 125), ".BBBwwwBBB.");
    EXPECT_EQ(Row(p, 324, 115, 125), ".BBBwwwBBB.");
    EXPECT_EQ(p.at(120, 315), kBack);
    EXPECT_EQ(p.at(120, 325), kBack);
    // Width handle centre (240, 160).
    EXPECT_EQ(Column(p, 244, 155, 165), ".BBBwwwBBB.");
}

TEST(DrawFrame, FramesPartlyOrFarOffTheCanvasAreClipped) {
    Picture p = Canvas(30, 30);
    DrawFrame(p, -100, -100, 120, 120);  // corner at (20, 20)
    EXPECT_EQ(p.at(20, 20), kFrameBlue);
    EXPECT_EQ(Row(p, 20, 0, 9), "BBBBBwwwww");  // x = 0 is offset 100 on the bottom edge
    Picture q = Canvas(30, 30);
    DrawFrame(q, 0, 0, 2000000000, 2000000000);  // returns at once, paints only what shows
    EXPECT_EQ(q.at(0, 0), kFrameBlue);
}

TEST(ComposeView, BackgroundPictureAtItsOffsetTransparentPixelsUnpaintedFrameOnTop) {
    Picture display(4, 3, MakePixel(200, 0, 0));
    display.set(1, 1, MakePixel(0, 200, 0));
    display.transparentColor = MakePixel(0, 200, 0);
    Picture canvas(40, 40);
    ComposeView(canvas, kBack, display, -1, 20, 30, 30, 5, 5);
    EXPECT_EQ(canvas.at(0, 20), MakePixel(200, 0, 0));
    EXPECT_EQ(canvas.at(2, 22), MakePixel(200, 0, 0));
    EXPECT_EQ(canvas.at(0, 21), kBack);  // the transparent colour shows the background
    EXPECT_EQ(canvas.at(3, 20), kBack);  // beyond the picture
    EXPECT_EQ(canvas.at(30, 30), kFrameBlue);
    Picture noPicture(20, 20);
    ComposeView(noPicture, kBack, Picture(), 0, 0, 2, 2, 5, 5);
    EXPECT_EQ(noPicture.at(0, 0), kBack);
    EXPECT_EQ(noPicture.at(2, 2), kFrameBlue);
}

}  // namespace
}  // namespace kadrix
