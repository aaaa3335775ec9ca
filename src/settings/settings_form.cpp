/*
 * Builds the settings window at fixed pixel positions and passes what the user does to a
 * SettingsDialogEvents object. The constructor creates the controls, fills them and only then
 * connects their signals, so that filling them is not taken for user input. Name edits, the
 * AutoSave box and the counter reset are reported at once, while the three number fields are read
 * together when OK is pressed. The window itself checks none of the texts.
 */
#include "settings/settings_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "program/qt_text.h"

namespace kadrix {
namespace {

// The parent owns the new field and deletes it. Its rectangle counts from the parent's corner, so
// a field in a group moves with that group.
QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect at) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(at);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QPoint at, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    label->setBuddy(buddy);
    return label;
}

// Neither OK nor Cancel is the dialog's default button: Enter in a field presses nothing.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect at) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(at);
    button->setAutoDefault(false);
    return button;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* text, QRect at) {
    auto* group = new QGroupBox(text, parent);
    group->setObjectName(name);
    group->setGeometry(at);
    return group;
}

}  // namespace

// Only a reference to events is kept, so it must outlive the dialog. It must also be ready for
// calls already, since filling the AutoSave box below can reach it.
TForm3::TForm3(QWidget* parent, const SettingsFields& fields, SettingsDialogEvents& events)
    : QDialog(parent), events_(events) {
    setObjectName("TForm3");
    setWindowTitle("Settings");
    setFixedSize(201, 317);
    setModal(true);

    QGroupBox* group1 = MakeGroup(this, "GroupBox1", "Scaling settings", {8, 8, 185, 105});
    edit1_ = MakeEdit(group1, "Edit1", {8, 16, 57, 21});
    MakeLabel(group1, "Label1", "Current scale (0 - 100%)", {8, 40}, edit1_);
    edit2_ = MakeEdit(group1, "Edit2", {8, 64, 57, 21});
    MakeLabel(group1, "Label2", "Scaling step (1 - 20%)", {8, 88}, edit2_);

    QGroupBox* group2 = MakeGroup(this, "GroupBox2", "JPEG settings", {8, 120, 185, 57});
    edit3_ = MakeEdit(group2, "Edit3", {8, 16, 57, 21});
    MakeLabel(group2, "Label3", "Quality (1 - 10)", {8, 40}, edit3_);

    QGroupBox* group3 = MakeGroup(this, "GroupBox3", "AutoSave", {8, 184, 185, 97});
    checkBox1_ = new QCheckBox("Enable AutoSave", group3);
    checkBox1_->setObjectName("CheckBox1");
    checkBox1_->setGeometry(8, 16, 161, 17);
    // Ticked before its signal is connected, so this reports nothing and gives the last setChecked
    // a known state to differ from.
    checkBox1_->setChecked(true);
    edit4_ = MakeEdit(group3, "Edit4", {48, 40, 121, 21});
    // Right-aligned against its field, as high as the field, so that the word fits
    // before the field in any font.
    QLabel* label4 = MakeLabel(group3, "Label4", "Name", {16, 48}, edit4_);
    label4->setGeometry(4, 40, 40, 21);
    label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    button3_ = MakeButton(group3, "Button3", "Reset files counter", {48, 64, 121, 23});

    button1_ = MakeButton(this, "Button1", "OK", {40, 288, 75, 23});
    button2_ = MakeButton(this, "Button2", "Cancel", {120, 288, 75, 23});

    // Each call puts its second control right after its first, so the calls have to follow the
    // chain from OK round to the reset button.
    setTabOrder(button1_, button2_);
    setTabOrder(button2_, edit1_);
    setTabOrder(edit1_, edit2_);
    setTabOrder(edit2_, edit3_);
    setTabOrder(edit3_, checkBox1_);
    setTabOrder(checkBox1_, edit4_);
    setTabOrder(edit4_, button3_);
    button1_->setFocus();

    // FormCreate: the fields from the settings in force. The box runs its handler
    // only when this changes it, which happens exactly when AutoSave is off.
    edit1_->setText(Text(fields.scale));
    edit2_->setText(Text(fields.step));
    edit3_->setText(Text(fields.quality));
    edit4_->setText(Text(fields.name));
    connect(checkBox1_, &QCheckBox::toggled, this, &TForm3::CheckBox1Click);
    // Connected after setText above, so the initial name is not reported as an edit.
    connect(edit4_, &QLineEdit::textChanged, this,
            [this](const QString& text) { events_.autoFileNameEdited(text.toStdString()); });
    connect(button3_, &QPushButton::clicked, this, [this] { events_.resetCounterClicked(); });
    connect(button1_, &QPushButton::clicked, this, &TForm3::Button1Click);
    // Cancel calls nothing in events_, so number fields changed before it are not reported.
    connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
    checkBox1_->setChecked(fields.autoSave);
}

// With AutoSave off, the name and the counter button are greyed out but the name's text stays.
void TForm3::CheckBox1Click() {
    const bool on = checkBox1_->isChecked();
    edit4_->setEnabled(on);
    button3_->setEnabled(on);
    events_.autoSaveToggled(on);
}

void TForm3::Button1Click() {
    // The handler's returned text replaces the quality field before the dialog closes, so the next
    // showing starts from that value and not from what was typed.
    edit3_->setText(QString::fromStdString(
        events_.settingsOk(edit1_->text().toStdString(), edit2_->text().toStdString(), edit3_->text().toStdString())));
    accept();
}

// The field has no connected signal, so writing it from outside reports nothing.
void TForm3::setScaleText(const QString& text) { edit1_->setText(text); }

QString TForm3::scaleText() const { return edit1_->text(); }

// Numbers start at 1 and end at 4: edit(1) is index 0 of the array.
QLineEdit* TForm3::edit(int number) const {
    QLineEdit* const edits[] = {edit1_, edit2_, edit3_, edit4_};
    return edits[number - 1];
}

// Takes 1 to 3, in the order OK, Cancel, reset counter.
QPushButton* TForm3::button(int number) const {
    QPushButton* const buttons[] = {button1_, button2_, button3_};
    return buttons[number - 1];
}

}  // namespace kadrix
