#pragma once

#include <QDialog>

#include "program/size_limit_setting.h"

class QCheckBox;
class QSpinBox;

namespace kadrix {

// The "Size limit" dialog: whether saved files are kept under a size, and that
// size in kilobytes.
class SizeLimitDialog : public QDialog {
    Q_OBJECT
public:
    SizeLimitDialog(QWidget* parent, const SizeLimitSetting& current);

    // What the controls show.
    SizeLimitSetting chosen() const;
    QCheckBox* checkBox() const { return check_; }
    QSpinBox* spinBox() const { return kilobytes_; }

private:
    QCheckBox* check_;
    QSpinBox* kilobytes_;
};

}  // namespace kadrix
