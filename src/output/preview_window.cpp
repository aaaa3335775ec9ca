/*
 * Shows a picture at one device pixel per picture pixel, with a line of caption text beneath. The
 * constructor gives the window and its label a provisional size; present then copies the picture
 * in and fits both to it, and paintEvent draws that copy. present and paintEvent both go by the
 * device pixel ratio, which keeps the layout and the drawing in step.
 */
#include "output/preview_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/picture.h"

namespace kadrix {

PreviewWindow::PreviewWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("PreviewWindow");
    setWindowTitle("176 x 220");
    setModal(true);
    setFixedSize(176, 220);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    sizeLine_ = new QLabel(this);
    sizeLine_->setObjectName("SizeLine");
    sizeLine_->setTextFormat(Qt::PlainText);
    sizeLine_->setAlignment(Qt::AlignCenter);
}

void PreviewWindow::present(const Picture& picture, const QString& caption) {
    image_ = QImage(picture.width(), picture.height(), QImage::Format_RGB32);
    // Copying by row makes any difference in row spacing harmless; it relies on Pixel matching the
    // four bytes of Format_RGB32.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image_.scanLine(y), picture.row(y), std::size_t(picture.width()) * sizeof(Pixel));
    // One screen pixel a picture pixel, as in the view: on a scaled desktop the
    // window's logical size is the picture's device size over the ratio.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5, 240 pixels give 160 and 241 give 161. The 1e-6 stops a tiny
    // floating-point excess from adding a whole unit.
    const int width = std::max(int(std::ceil(picture.width() / ratio - 1e-6)), 1);
    const int height = int(std::ceil(picture.height() / ratio - 1e-6));
    // "Preview - 240x320 (12 KB, quality 63)" below the picture without its first
    // words, in any language.
    QString line = caption;
    // A caption without the separator is shown whole.
    if (const qsizetype dash = line.indexOf(" - "); dash >= 0) line.remove(0, dash + 3);
    sizeLine_->setText(line);
    sizeLine_->setAccessibleName(line);
    const int lineHeight = sizeLine_->sizeHint().height();
    sizeLine_->setGeometry(0, height, width, lineHeight);
    setFixedSize(width, std::max(height + lineHeight, 1));
    setWindowTitle(caption);
    setToolTip(caption);
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize outer = frameGeometry().size().expandedTo(size());
            const QRect area = screen->geometry();
            // A window larger than the screen starts at 0, which keeps its title bar reachable.
            move(std::max((area.width() - outer.width()) / 2, 0), std::max((area.height() - outer.height()) / 2, 0));
        }
    }
    update();
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QImage shown = image_;
    // Set on a local copy, so image() keeps its own ratio.
    shown.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), shown);
}

}  // namespace kadrix
