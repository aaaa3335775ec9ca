/*
 * Builds a fixed-size modal dialog with two text fields and passes their raw texts to a
 * replaceable handler when OK is clicked. The handler's answer decides whether the dialog closes;
 * Cancel closes it without calling the handler. The dialog itself does not check the numbers.
 */
#include "view/set_size_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "program/qt_text.h"

namespace kadrix {

SetSizeDialog::SetSizeDialog(QWidget* parent, int otherWidth, int otherHeight) : QDialog(parent) {
    setObjectName("SetSizeDialog");
    setWindowTitle(UiText("Set size"));
    setFixedSize(232, 83);
    setModal(true);

    auto* widthLabel = new QLabel(UiText("Width"), this);
    widthLabel->setObjectName("WidthLabel");
    widthLabel->setGeometry(8, 16, 50, 21);  // as high as its field, text centred beside it
    auto* heightLabel = new QLabel(UiText("Height"), this);
    heightLabel->setObjectName("HeightLabel");
    heightLabel->setGeometry(8, 48, 50, 21);

    // The dialog is the parent of each widget made here, so Qt deletes them with it and the member
    // pointers need no delete.
    widthEdit_ = new QLineEdit(this);
    widthEdit_->setObjectName("WidthEdit");
    widthEdit_->setGeometry(64, 16, 65, 21);
    heightEdit_ = new QLineEdit(this);
    heightEdit_->setObjectName("HeightEdit");
    heightEdit_->setGeometry(64, 48, 65, 21);
    widthLabel->setBuddy(widthEdit_);
    heightLabel->setBuddy(heightEdit_);

    okButton_ = new QPushButton(UiText("OK"), this);
    okButton_->setObjectName("OkButton");
    okButton_->setGeometry(144, 15, 75, 23);
    // As the default button, OK is also triggered by Enter while a text field has the focus.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(UiText("Cancel"), this);
    cancelButton_->setObjectName("CancelButton");
    cancelButton_->setGeometry(144, 47, 75, 23);

    // OK first: it has the focus when the dialog opens.
    setTabOrder(okButton_, cancelButton_);
    // Each call places its second widget right after its first, so the calls must follow the
    // chain: OK, Cancel, width, height.
    setTabOrder(cancelButton_, widthEdit_);
    setTabOrder(widthEdit_, heightEdit_);
    okButton_->setFocus();

    // Filled once, at creation; later showings keep whatever was typed.
    widthEdit_->setText(QString::number(otherWidth));
    heightEdit_->setText(QString::number(otherHeight));

    connect(okButton_, &QPushButton::clicked, this, &SetSizeDialog::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// With no handler set, a click on OK does nothing and the dialog stays open. A handler that
// returns false also keeps it open, with the typed texts intact for correction.
void SetSizeDialog::confirm() {
    if (ok_ && ok_(widthEdit_->text().toStdString(), heightEdit_->text().toStdString())) accept();
}

}  // namespace kadrix
