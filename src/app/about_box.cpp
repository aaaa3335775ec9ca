/*
 * Builds a small fixed-size modal dialog whose child widgets belong to it and go with it, then
 * centres it on the primary screen.
 */
#include "app/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "program/qt_text.h"

namespace kadrix {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle(UiText("About"));
    setFixedSize(249, 93);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName("Icon");
    icon->setPixmap(QPixmap(":/icons/kadrix.png"));
    icon->setGeometry(8, 8, 48, 48);

    auto* name = new QLabel("Kadrix 1.0", this);
    name->setObjectName("NameLabel");
    name->setTextFormat(Qt::PlainText);
    name->move(64, 8);
    name->adjustSize();

    auto* close = new QPushButton(UiText("Close"), this);
    close->setObjectName("CloseButton");
    close->setGeometry(168, 64, 75, 23);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // The size must be set before this, as rect() is read here. On an area of 1920 x 1040 at
        // the origin, (959, 519) less (124, 46) puts the corner at (835, 473).
        move(desktop.center() - rect().center());
    }
}

}  // namespace kadrix
