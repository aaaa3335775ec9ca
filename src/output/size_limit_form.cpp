/*
 * Shows a size limit setting in a modal form and hands back the edited copy through chosen(),
 * leaving the setting it was given untouched. The check box decides whether the number can be
 * edited.
 */
#include "output/size_limit_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kadrix {

SizeLimitForm::SizeLimitForm(QWidget* parent, const SizeLimitSetting& current) : QDialog(parent) {
    setObjectName("SizeLimitForm");
    setWindowTitle("Size limit");
    setModal(true);

    check_ = new QCheckBox("Keep saved files under", this);
    check_->setObjectName("CheckBox1");
    check_->setChecked(current.enabled);
    kilobytes_ = new QSpinBox(this);
    kilobytes_->setObjectName("SpinEdit1");
    // Must come before setValue, which clamps: a current value of 0 would show as 1, and 250000 as
    // 100000, and chosen() would then return the clamped number.
    kilobytes_->setRange(1, 100000);
    kilobytes_->setSuffix(" KB");
    kilobytes_->setValue(current.kilobytes);
    kilobytes_->setAccessibleName("Size limit in kilobytes");
    kilobytes_->setEnabled(current.enabled);
    connect(check_, &QCheckBox::toggled, kilobytes_, &QSpinBox::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(check_);
    row->addWidget(kilobytes_);
    auto* layout = new QVBoxLayout(this);
    // The outer layout takes ownership of the row; the widgets belong to the form.
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Holds the form at its size hint, so it can't be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

SizeLimitSetting SizeLimitForm::chosen() const { return {check_->isChecked(), kilobytes_->value()}; }

}  // namespace kadrix
