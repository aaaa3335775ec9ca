#include "output/preview_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "base/picture.h"

namespace kadrix {

PreviewWindow::PreviewWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("PreviewWindow");
    setWindowTitle("176 x 220");
    setModal(true);
    setFixedSize(176, 220);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
}

void PreviewWindow::present(const Picture& picture, const QString& caption) {
    image_ = QImage(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image_.scanLine(y), picture.row(y), std::size_t(picture.width()) * sizeof(Pixel));
    setFixedSize(std::max(picture.width(), 1), std::max(picture.height(), 1));
    setWindowTitle(caption);
    setToolTip(caption);
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize outer = frameGeometry().size().expandedTo(size());
            const QRect area = screen->geometry();
            move(std::max((area.width() - outer.width()) / 2, 0), std::max((area.height() - outer.height()) / 2, 0));
        }
    }
    update();
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace kadrix
