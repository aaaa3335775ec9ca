#include "settings/settings_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kadrix {

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName("TForm3");
    setWindowTitle("Settings");
    setFixedSize(201, 317);
    setModal(true);

    auto* group1 = new QGroupBox("Scaling settings", this);
    group1->setObjectName("GroupBox1");
    group1->setGeometry(8, 8, 185, 105);
    edit1_ = new QLineEdit("100", group1);
    edit1_->setObjectName("Edit1");
    edit1_->setGeometry(8, 16, 57, 21);
    auto* label1 = new QLabel("Current scale (0 - 100%)", group1);
    label1->setObjectName("Label1");
    label1->move(8, 40);
    label1->setBuddy(edit1_);
}

void TForm3::setScaleText(const QString& text) { edit1_->setText(text); }

QString TForm3::scaleText() const { return edit1_->text(); }

}  // namespace kadrix
