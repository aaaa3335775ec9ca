/*
 * Builds a modal dialog around one check box and one spin box, both filled from the setting passed
 * in. The check box switches the spin box on and off while the dialog is open. Nothing is stored
 * here: OK and Cancel only set the dialog's result, and the caller reads chosen() afterwards.
 */
#include "output/size_limit_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "program/qt_text.h"
#include "program/setting_table.h"

namespace kadrix {

SizeLimitDialog::SizeLimitDialog(QWidget* parent, const SizeLimitSetting& current) : QDialog(parent) {
    setObjectName("SizeLimitDialog");
    setWindowTitle(UiText("Size limit"));
    setModal(true);

    check_ = new QCheckBox(UiText("Keep saved files under"), this);
    check_->setObjectName("LimitCheck");
    check_->setChecked(current.enabled);
    kilobytes_ = new QSpinBox(this);
    kilobytes_->setObjectName("KilobytesSpin");
    // Set before the value, because a spin box clamps to the range it has at that moment, 0 to 99
    // by default.
    kilobytes_->setRange(kSizeLimitKBSetting.low, kSizeLimitKBSetting.high);
    kilobytes_->setSuffix(" KB");
    kilobytes_->setValue(current.kilobytes);
    kilobytes_->setAccessibleName(UiText("Size limit in kilobytes"));
    // toggled fires only on a change, so the starting state is set by hand.
    kilobytes_->setEnabled(current.enabled);
    connect(check_, &QCheckBox::toggled, kilobytes_, &QSpinBox::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(check_);
    row->addWidget(kilobytes_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The number is returned even while the box is unchecked, so switching the limit off keeps it.
SizeLimitSetting SizeLimitDialog::chosen() const { return {check_->isChecked(), kilobytes_->value()}; }

}  // namespace kadrix
