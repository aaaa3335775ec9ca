/*
 * Turns Qt's paint and mouse events into ViewEvents calls that count device pixels. A paint
 * composes the exposed part into canvas_ through paintView, then draws that buffer on the widget
 * with any hint on top. The free functions convert between logical and device coordinates; the
 * ratio is read afresh at each event, so a change of it needs no extra step.
 */
#include "view/view_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "program/qt_text.h"

namespace kadrix {

// The small subtraction absorbs floating-point noise: 100 * 1.1 comes out a hair above 110, and a
// bare ceil would give 111.
int DevicePixels(int logical, qreal ratio) { return int(std::ceil(logical * ratio - 1e-6)); }

// Device pixel 7 at ratio 1.25 arrives as 5.6, and 5.6 * 1.25 + 0.5 floors back to 7. Negative
// positions round the same way, where a bare cast would cut toward zero.
std::int32_t DevicePosition(qreal logical, qreal ratio) { return std::int32_t(std::floor(logical * ratio + 0.5)); }

ClientRect DeviceArea(const QRect& logical, qreal ratio) {
    // Left plus width is the edge past the last pixel, one more than QRect's right(). 10 units
    // from 0 at 1.25 end at 12.5, so the result runs from -1 to 14.
    return {int(std::floor(logical.left() * ratio)) - 1, int(std::floor(logical.top() * ratio)) - 1,
            int(std::ceil((logical.left() + logical.width()) * ratio)) + 1,
            int(std::ceil((logical.top() + logical.height()) * ratio)) + 1};
}

QRect LogicalArea(const ClientRect& area, qreal ratio) {
    const int left = int(std::floor(area.left / ratio)) - 1, top = int(std::floor(area.top / ratio)) - 1;
    const int right = int(std::ceil(area.right / ratio)) + 1, bottom = int(std::ceil(area.bottom / ratio)) + 1;
    return {left, top, right - left, bottom - top};
}

ViewWidget::ViewWidget(QWidget* parent, ViewEvents& events) : QWidget(parent), events_(events) {
    setObjectName("ClientArea");
    setAccessibleName(UiText("Picture and frame"));
    // Qt does not clear the background first, so paintEvent must fill all it is asked to paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Keys reach the main window through the view, which holds the focus.
    setFocusPolicy(Qt::StrongFocus);
}

QSize ViewWidget::deviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return {DevicePixels(width(), ratio), DevicePixels(height(), ratio)};
}

void ViewWidget::repaintArea(const ClientRect& area) {
    // An empty area is dropped first, since LogicalArea's margin would give even that some pixels
    // to paint.
    if (!area.empty()) repaint(LogicalArea(area, devicePixelRatioF()).intersected(rect()));
}

void ViewWidget::paintEvent(QPaintEvent* event) {
    const QSize size = deviceSize();
    if (size.isEmpty()) return;
    if (canvas_.width() != size.width() || canvas_.height() != size.height()) canvas_.resize(size.width(), size.height());
    // Only the part being painted is composed: Qt clips the image drawn below to
    // it, so the rest of the canvas never reaches the screen.
    const ClientRect area = Intersection(DeviceArea(event->rect(), devicePixelRatioF()), {0, 0, size.width(), size.height()});
    const QColor face = palette().color(QPalette::Button);
    events_.paintView(canvas_, MakePixel(std::uint8_t(face.red()), std::uint8_t(face.green()), std::uint8_t(face.blue())),
                      area);
    // The QImage borrows canvas_'s memory without copying it, so the buffer must stay in place
    // until drawImage is done.
    QImage image(reinterpret_cast<const uchar*>(canvas_.data()), canvas_.width(), canvas_.height(),
                 qsizetype(canvas_.width()) * 4, QImage::Format_RGB32);
    // At the widget's own ratio the image lands on the screen pixel for pixel.
    image.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
    const std::string hint = events_.viewHint();
    if (!hint.empty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(hint.data(), qsizetype(hint.size())));
    }
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    const qreal ratio = devicePixelRatioF();
    events_.viewMouseDown(DevicePosition(event->position().x(), ratio), DevicePosition(event->position().y(), ratio));
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    ButtonsAndKeys shift;
    // buttons() is the set held during the move; button() is NoButton for move events.
    shift.left = event->buttons().testFlag(Qt::LeftButton);
    shift.right = event->buttons().testFlag(Qt::RightButton);
    shift.middle = event->buttons().testFlag(Qt::MiddleButton);
    shift.shift = event->modifiers().testFlag(Qt::ShiftModifier);
    shift.ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    shift.alt = event->modifiers().testFlag(Qt::AltModifier);
    const qreal ratio = devicePixelRatioF();
    events_.viewMouseMove(shift, DevicePosition(event->position().x(), ratio),
                          DevicePosition(event->position().y(), ratio));
}

void ViewWidget::mouseReleaseEvent(QMouseEvent*) { events_.viewMouseUp(); }

}  // namespace kadrix
