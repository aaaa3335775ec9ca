#pragma once

#include <QDialog>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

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
    // The check box of a row of kDialogSwitches, by its key ("AutoFNCheck", "Upright", ...).
    QCheckBox* check(std::string_view key) const;
    QCheckBox* autoSaveCheck() const { return autoSaveCheck_; }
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
    std::vector<std::pair<std::string_view, QCheckBox*>> checks_;  // in the dialog's order
    QCheckBox* autoSaveCheck_ = nullptr;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* resetCounterButton_;
};

}  // namespace kadrix
