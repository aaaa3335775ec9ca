#include "view/view_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace kadrix {

ViewWidget::ViewWidget(QWidget* parent, ViewEvents& events) : QWidget(parent), events_(events) {
    setObjectName("ClientArea");
    setAccessibleName("Picture and frame");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Keys reach the main window through the view, which holds the focus.
    setFocusPolicy(Qt::StrongFocus);
}

void ViewWidget::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    if (canvas_.width() != width() || canvas_.height() != height()) canvas_.resize(width(), height());
    const QColor face = palette().color(QPalette::Button);
    events_.paintView(canvas_, MakePixel(std::uint8_t(face.red()), std::uint8_t(face.green()), std::uint8_t(face.blue())));
    const QImage image(reinterpret_cast<const uchar*>(canvas_.data()), canvas_.width(), canvas_.height(),
                       qsizetype(canvas_.width()) * 4, QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    events_.viewMouseDown(p.x(), p.y());
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    ShiftState shift;
    shift.left = event->buttons().testFlag(Qt::LeftButton);
    shift.right = event->buttons().testFlag(Qt::RightButton);
    shift.middle = event->buttons().testFlag(Qt::MiddleButton);
    shift.shift = event->modifiers().testFlag(Qt::ShiftModifier);
    shift.ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    shift.alt = event->modifiers().testFlag(Qt::AltModifier);
    events_.viewMouseMove(shift, p.x(), p.y());
}

void ViewWidget::mouseReleaseEvent(QMouseEvent*) { events_.viewMouseUp(); }

}  // namespace kadrix
