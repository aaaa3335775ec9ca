#pragma once

#include <QDialog>
#include <string>

#include "settings/settings_commands.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kadrix {

// What the Settings dialog's controls report; the main window runs each as a
// handler of core.
class SettingsDialogEvents {
public:
    virtual ~SettingsDialogEvents() = default;
    virtual void autoSaveToggled(bool checked) = 0;
    virtual void autoFileNameEdited(const std::string& text) = 0;
    virtual void resetCounterClicked() = 0;
    // OK with the three number fields; the quality field's new text.
    virtual std::string settingsOk(const std::string& scale, const std::string& step, const std::string& quality) = 0;
};

// The "Settings" dialog. Created once at start-up, after the main window and the
// "Set size" dialog, with the fields filled from the settings in force.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(QWidget* parent, const SettingsFields& fields, SettingsDialogEvents& events);

    // The scale field, set from the program's state each time the dialog opens.
    void setScaleText(const QString& text);

    QLineEdit* scaleEdit() const { return scaleEdit_; }
    QLineEdit* stepEdit() const { return stepEdit_; }
    QLineEdit* qualityEdit() const { return qualityEdit_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QCheckBox* autoSaveCheck() const { return autoSaveCheck_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* resetCounterButton() const { return resetCounterButton_; }

private:
    void followAutoSaveCheck();
    void confirm();

    SettingsDialogEvents& events_;
    QLineEdit* scaleEdit_;
    QLineEdit* stepEdit_;
    QLineEdit* qualityEdit_;
    QLineEdit* nameEdit_;
    QCheckBox* autoSaveCheck_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* resetCounterButton_;
};

}  // namespace kadrix
