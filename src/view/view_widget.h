#pragma once

#include <QWidget>
#include <cstdint>

#include "base/picture.h"
#include "view/mouse.h"

namespace kadrix {

// What the view widget reports: each event of the client area as one call, which
// the main window runs as a handler of core.
class ViewEvents {
public:
    virtual ~ViewEvents() = default;
    // Compose the view area into canvas, which is as large as the widget.
    virtual void paintView(Picture& canvas, Pixel background) = 0;
    virtual void viewMouseDown(std::int32_t x, std::int32_t y) = 0;
    virtual void viewMouseMove(ShiftState shift, std::int32_t x, std::int32_t y) = 0;
    virtual void viewMouseUp() = 0;
};

// The client area above the status bar: the picture and the frame, painted from
// core's composition; the client origin is its top-left corner.
class ViewWidget : public QWidget {
    Q_OBJECT
public:
    ViewWidget(QWidget* parent, ViewEvents& events);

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
