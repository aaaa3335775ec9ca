/*
 * Builds a fixed-size modal dialog whose OK handler is given once, at construction, and kept for
 * the dialog's lifetime. A click on OK passes both field texts to it unparsed, and the dialog is
 * accepted only if it returns true. Cancel rejects without calling it.
 */
#include "view/set_size_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kadrix {

TForm2::TForm2(QWidget* parent, int otherWidth, int otherHeight, OkHandler ok)
    : QDialog(parent), ok_(std::move(ok)) {
    setObjectName("TForm2");
    setWindowTitle("Set size");
    setFixedSize(232, 83);
    setModal(true);

    // Labels, fields and buttons are children of the dialog, which deletes them when it is
    // destroyed.
    auto* label1 = new QLabel("Width", this);
    label1->setObjectName("Label1");
    label1->setGeometry(8, 16, 50, 21);  // as high as its field, text centred beside it
    auto* label2 = new QLabel("Height", this);
    label2->setObjectName("Label2");
    label2->setGeometry(8, 48, 50, 21);

    edit1_ = new QLineEdit(this);
    edit1_->setObjectName("Edit1");
    edit1_->setGeometry(64, 16, 65, 21);
    edit2_ = new QLineEdit(this);
    edit2_->setObjectName("Edit2");
    edit2_->setGeometry(64, 48, 65, 21);
    label1->setBuddy(edit1_);
    label2->setBuddy(edit2_);

    button1_ = new QPushButton("OK", this);
    button1_->setObjectName("Button1");
    button1_->setGeometry(144, 15, 75, 23);
    button1_->setDefault(true);
    button2_ = new QPushButton("Cancel", this);
    button2_->setObjectName("Button2");
    button2_->setGeometry(144, 47, 75, 23);

    // OK first: it has the focus when the dialog opens.
    setTabOrder(button1_, button2_);
    // The tab order is built link by link, each call continuing from the widget the previous one
    // ended with.
    setTabOrder(button2_, edit1_);
    setTabOrder(edit1_, edit2_);
    button1_->setFocus();

    // Filled once, at creation; later showings keep whatever was typed.
    edit1_->setText(QString::number(otherWidth));
    edit2_->setText(QString::number(otherHeight));

    // The click goes to Button1Click rather than straight to accept, so that the handler can
    // refuse to close the dialog.
    connect(button1_, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
}

// The handler is called without a test for an empty one, so the constructor must be given a
// callable. Whatever it captures by reference has to outlive the last possible click on OK.
void TForm2::Button1Click() {
    if (ok_(edit1_->text().toStdString(), edit2_->text().toStdString())) accept();
}

}  // namespace kadrix
