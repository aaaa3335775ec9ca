#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "base/picture.h"
#include "program/view_state.h"
#include "view/mouse.h"

namespace kadrix {

// What the view widget reports: each event of the client area as one call, which
// the main window runs as a handler of core. Positions and sizes count device
// pixels.
class ViewEvents {
public:
    virtual ~ViewEvents() = default;
    // Compose the part area of the view into canvas, which covers the widget in
    // device pixels; the rest of canvas is not shown.
    virtual void paintView(Picture& canvas, Pixel background, const ClientRect& area) = 0;
    virtual void viewMouseDown(std::int32_t x, std::int32_t y) = 0;
    virtual void viewMouseMove(ButtonsAndKeys shift, std::int32_t x, std::int32_t y) = 0;
    virtual void viewMouseUp() = 0;
    // A line to show in the middle of the view, over the composition; empty for none.
    virtual std::string viewHint() = 0;
};

// The device pixels that a logical length of a widget covers at the given device
// pixel ratio, rounded up so that a canvas of that size covers the whole widget.
int DevicePixels(int logical, qreal ratio);

// The device pixel that a logical position falls on. Positions from the window
// system are device pixels divided by the ratio; rounding to the nearest gives
// them back exactly.
std::int32_t DevicePosition(qreal logical, qreal ratio);

// Qt finds the device pixels of a paint in a logical rectangle by rounding each
// edge, which at a ratio like 1.25 can land a pixel off the exact cover. Both
// conversions take a pixel more on each side, so that the device pixels composed
// hold every one that a paint reaches, and a repaint reaches all that changed.

// The device pixels that the logical rectangle covers at ratio, and a margin.
ClientRect DeviceArea(const QRect& logical, qreal ratio);

// The logical rectangle that covers the device pixels of area at ratio, and a margin.
QRect LogicalArea(const ClientRect& area, qreal ratio);

// The client area above the status bar: the picture and the frame, painted from
// core's composition; the client origin is its top-left corner. It works in
// device pixels, so that on a scaled desktop a picture pixel at 100 per cent and
// each pixel of the frame's pattern are one pixel of the screen.
class ViewWidget : public QWidget {
    Q_OBJECT
public:
    ViewWidget(QWidget* parent, ViewEvents& events);

    // The widget's size in device pixels.
    QSize deviceSize() const;
    // Paints the device pixels of area, at least, before returning.
    void repaintArea(const ClientRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ViewEvents& events_;
    Picture canvas_;
};

}  // namespace kadrix
