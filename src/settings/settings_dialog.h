#pragma once

#include <QDialog>
#include <string>

#include "program/shell.h"
#include "settings/settings_commands.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kadrix {

// The "Settings" dialog. Created once at start-up, after the main window and the
// "Set size" dialog, with the fields filled from the settings in force.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(QWidget* parent, const SettingsFields& fields);

    // Before each showing: the scale field from the program's state, and what the
    // controls do while it is shown (nothing when none are given).
    void prepare(const QString& scaleText, const Dialogs::SettingsControls* controls);
    void forgetControls() { controls_ = nullptr; }

    QLineEdit* scaleEdit() const { return scaleEdit_; }
    QLineEdit* stepEdit() const { return stepEdit_; }
    QLineEdit* qualityEdit() const { return qualityEdit_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QCheckBox* autoSaveCheck() const { return autoSaveCheck_; }
    QCheckBox* uprightCheck() const { return uprightCheck_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* resetCounterButton() const { return resetCounterButton_; }

private:
    void followAutoSaveCheck();
    void confirm();

    const Dialogs::SettingsControls* controls_ = nullptr;
    QLineEdit* scaleEdit_;
    QLineEdit* stepEdit_;
    QLineEdit* qualityEdit_;
    QLineEdit* nameEdit_;
    QCheckBox* autoSaveCheck_;
    QCheckBox* uprightCheck_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* resetCounterButton_;
};

}  // namespace kadrix
