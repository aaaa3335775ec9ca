#include "output/frame_position_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <limits>

#include "program/qt_text.h"

namespace kadrix {
namespace {

// Any whole number may be typed; the program says which ones fit.
QSpinBox* MakeBox(QWidget* parent, const char* name, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    box->setValue(value);
    box->setSuffix(" px");
    return box;
}

}  // namespace

FramePositionDialog::FramePositionDialog(QWidget* parent, const FramePlace& shown, HeightFor heightFor, OkHandler ok)
    : QDialog(parent), heightFor_(std::move(heightFor)), ok_(std::move(ok)) {
    setObjectName("FramePositionDialog");
    setWindowTitle(UiText("Frame position"));
    setModal(true);

    left_ = MakeBox(this, "LeftBox", shown.left);
    top_ = MakeBox(this, "TopBox", shown.top);
    width_ = MakeBox(this, "WidthBox", shown.width);
    height_ = new QLabel(this);
    height_->setObjectName("HeightText");
    height_->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    // A screen reader reads each field by its label.
    const auto row = [&](const QString& label, QWidget* field) {
        auto* text = new QLabel(label, this);
        text->setBuddy(field);
        field->setAccessibleName(QString(label).remove('&'));
        form->addRow(text, field);
    };
    // TRANSLATORS: the frame's left edge in the picture; "&" marks the Alt key's letter.
    row(UiText("&Left"), left_);
    // TRANSLATORS: the frame's top edge in the picture; "&" marks the Alt key's letter.
    row(UiText("&Top"), top_);
    row(UiText("&Width"), width_);
    row(UiText("Height"), height_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FramePositionDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(width_, &QSpinBox::valueChanged, this, &FramePositionDialog::showHeight);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showHeight();
}

void FramePositionDialog::showHeight() {
    const QString text = QString::number(heightFor_ ? heightFor_(width_->value()) : 0) + " px";
    height_->setText(text);
    height_->setAccessibleName(Text(Filled(Translated("Height {1}"), {text.toStdString()})));
}

void FramePositionDialog::confirm() {
    if (ok_ && ok_({left_->value(), top_->value(), width_->value()})) accept();
}

}  // namespace kadrix
