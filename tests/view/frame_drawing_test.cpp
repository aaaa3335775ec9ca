#include "view/frame_drawing.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/picture_grid.h"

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

// The warning colour takes the blue's place everywhere, handles included; the
// white stays.
TEST(DrawFrame, InTheWarningColourEveryBluePixelTakesIt) {
    Picture blue = Canvas(), warning = Canvas();
    DrawFrame(blue, 5, 2, 40, 20);
    DrawFrame(warning, 5, 2, 40, 20, kFrameWarning);
    int swapped = 0;
    for (int y = 0; y < blue.height(); ++y)
        for (int x = 0; x < blue.width(); ++x) {
            const Pixel want = blue.at(x, y) == kFrameBlue ? kFrameWarning : blue.at(x, y);
            EXPECT_EQ(warning.at(x, y), want) << x << "," << y;
            swapped += want == kFrameWarning;
        }
    EXPECT_GT(swapped, 90);  // outline and both handles
    Picture composed = Canvas();
    ComposeView(composed, kBack, Picture(), 0, 0, 5, 2, 40, 20, kFrameWarning);
    EXPECT_TRUE(composed == warning);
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

// The smallest rectangle around the pixels that are not background.
ClientRect Painted(const Picture& p) {
    ClientRect r;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.at(x, y) != kBack) r = BoundingRect(r, {x, y, x + 1, y + 1});
    return r;
}

std::string Text(const ClientRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(FramePixels, IsTheSmallestRectangleAroundWhatDrawFramePaints) {
    // Unless cut, the rectangle is exactly the painted pixels' bounds; a cut one
    // may also hold pieces of the handles' reach that lie outside the canvas.
    struct Case { int left, top, width, height; ClientRect expected; bool cut; const char* why; } cases[] = {
        {10, 10, 40, 20, {10, 10, 55, 35}, false, "outline 10..50 x 10..30; width handle 46..54 x 16..24, height handle 26..34 x 26..34"},
        {10, 10, 3, 4, {7, 8, 18, 19}, false, "tiny: width handle 9..17 x 8..16, height handle 7..15 x 10..18 reach above and left"},
        {10, 10, 1, 1, {6, 6, 16, 16}, false, "1 x 1: handles centred on (11, 10) and (10, 11)"},
        {10, 10, 9, 7, {10, 9, 24, 22}, false, "width handle at row 13 reaches up to 9; height handle 10..18 starts at the left edge"},
        {-100, -100, 120, 120, {0, 0, 25, 25}, true, "mostly off the top-left: the corner (20, 20) shows, the handles' reach is cut"},
        {50, 5, 40, 20, {50, 5, 60, 30}, true, "past the right edge: cut at 60; the height handle's rows 21..29 count"},
        {5, 50, 40, 20, {5, 50, 50, 60}, false, "past the bottom edge: cut at 60"},
        {0, 0, 2000000000, 2000000000, {0, 0, 60, 60}, false, "far larger than the canvas"},
        {200, 10, 30, 30, {}, false, "wholly right of the canvas"},
        {-40, -40, 20, 20, {}, false, "wholly above and left of it"},
    };
    for (const auto& c : cases) {
        Picture p = Canvas(60, 60);
        DrawFrame(p, c.left, c.top, c.width, c.height);
        const ClientRect pixels = FramePixels(c.left, c.top, c.width, c.height, {0, 0, 60, 60});
        EXPECT_EQ(Text(pixels), Text(c.expected)) << c.why;
        EXPECT_EQ(Text(BoundingRect(pixels, Painted(p))), Text(pixels)) << c.why << ": holds every painted pixel";
        if (!c.cut) {
            EXPECT_EQ(Text(pixels), Text(Painted(p))) << c.why;
        }
    }
}

TEST(DrawFrame, AClipCuttingThroughTheFramePaintsExactlyThoseOfItsPixels) {
    // Clips of 7 x 5 pixels at every place around a frame, cutting its dashes and
    // handles at every phase, and the frame partly off the canvas.
    for (const ClientRect frame : {ClientRect{8, 6, 48, 36}, ClientRect{-13, -7, 40, 30}}) {
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        Picture whole = Canvas(60, 50);
        DrawFrame(whole, frame.left, frame.top, width, height);
        Picture part = Canvas(60, 50);
        for (int top = 0; top < 50; ++top)
            for (int left = 0; left < 60; ++left) {
                const ClientRect clip = Intersection({left, top, left + 7, top + 5}, {0, 0, 60, 50});
                part.fill(kBack);
                DrawFrame(part, clip, frame.left, frame.top, width, height);
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 60; ++x) {
                        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                        if (part.at(x, y) != (inside ? whole.at(x, y) : kBack))
                            FAIL() << "clip at " << left << "," << top << ": pixel " << x << "," << y;
                    }
            }
    }
}

TEST(ComposeView, APartComposedOverTheOldViewGivesTheWholeNewView) {
    // A picture of distinct pixels with a transparent colour, partly off the canvas.
    Picture display(70, 50);
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < display.width(); ++x) display.set(x, y, MakePixel(std::uint8_t(x * 3), std::uint8_t(y * 5), 77));
    display.transparentColor = display.at(30, 20);
    struct Frame { int left, top, width, height; };
    struct Case { Frame before, after; const char* why; } cases[] = {
        {{10, 8, 24, 32}, {13, 10, 24, 32}, "moved a little"},
        {{10, 8, 24, 32}, {40, 2, 24, 32}, "moved far"},
        {{10, 8, 24, 32}, {10, 8, 30, 40}, "grown"},
        {{10, 8, 24, 32}, {10, 8, 3, 4}, "shrunk to handles that reach beyond the outline"},
        {{0, 0, 3, 4}, {0, 0, 6, 8}, "at the origin, handles cut by the canvas"},
        {{40, 30, 24, 32}, {45, 33, 24, 32}, "across the canvas's far edges"},
    };
    for (const auto& c : cases) {
        const auto compose = [&](Picture& canvas, const Frame& f, std::optional<ClientRect> area) {
            if (area)
                ComposeView(canvas, *area, kBack, display, -5, 3, f.left, f.top, f.width, f.height);
            else
                ComposeView(canvas, kBack, display, -5, 3, f.left, f.top, f.width, f.height);
        };
        const ClientRect canvasRect{0, 0, 60, 60};
        Picture shown(60, 60);
        compose(shown, c.before, std::nullopt);
        const ClientRect changed =
            BoundingRect(FramePixels(c.before.left, c.before.top, c.before.width, c.before.height, canvasRect),
                         FramePixels(c.after.left, c.after.top, c.after.width, c.after.height, canvasRect));
        compose(shown, c.after, changed);
        Picture whole(60, 60);
        compose(whole, c.after, std::nullopt);
        EXPECT_EQ(testing::Grid(shown), testing::Grid(whole)) << c.why;
    }
}

TEST(ComposeView, LeavesTheCanvasOutsideThePartAlone) {
    const Pixel mark = MakePixel(1, 2, 3);
    Picture canvas(40, 30, mark);
    // A part reaching past the canvas is cut to it.
    ComposeView(canvas, {30, 20, 90, 90}, kBack, Picture(8, 8, MakePixel(200, 0, 0)), 28, 18, 0, 0, 5, 5);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Pixel expected = x < 30 || y < 20 ? mark : x < 36 && y < 26 ? MakePixel(200, 0, 0) : kBack;
            ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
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
