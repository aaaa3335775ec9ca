#pragma once

#include <QDialog>
#include <string>

#include "settings/settings_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kadrix {

// What the Settings dialog's controls report; the main window runs each as a
// handler of core.
class SettingsDialogEvents {
public:
    virtual ~SettingsDialogEvents() = default;
    virtual void autoSaveToggled(bool checked) = 0;             // CheckBox1Click
    virtual void autoFileNameEdited(const std::string& text) = 0;  // Edit4Change
    virtual void resetCounterClicked() = 0;                       // Button3Click
    // Button1Click with the three number fields; the quality field's new text.
    virtual std::string settingsOk(const std::string& scale, const std::string& step, const std::string& quality) = 0;
};

// The "Settings" dialog. Created once at start-up, after the main window and the
// "Set size" dialog, with the fields filled from the settings in force.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(QWidget* parent, const SettingsFields& fields, SettingsDialogEvents& events);

    // The scale field, which the zoom and open commands write.
    void setScaleText(const QString& text);
    QString scaleText() const;

    QLineEdit* edit(int number) const;  // Edit1 to Edit4
    QCheckBox* checkBox1() const { return checkBox1_; }
    QPushButton* button(int number) const;  // Button1 to Button3

private:
    void CheckBox1Click();
    void Button1Click();

    SettingsDialogEvents& events_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QLineEdit* edit3_;
    QLineEdit* edit4_;
    QCheckBox* checkBox1_;
    QPushButton* button1_;
    QPushButton* button2_;
    QPushButton* button3_;
};

}  // namespace kadrix
