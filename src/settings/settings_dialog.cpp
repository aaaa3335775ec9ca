/*
 * Builds the fixed-size Settings dialog from hand-placed controls and passes the user's actions on
 * to the callbacks that prepare stores in controls_. The constructor creates the widgets, taking
 * the check boxes from kDialogSwitches, then sets the tab order, fills the fields and connects the
 * signals, in an order that keeps most of the filling from being reported as edits. While
 * controls_ is null, events change just the widgets. OK sends the three numbers together, whereas
 * check boxes and the name are reported as they change.
 */
#include "settings/settings_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "program/qt_text.h"
#include "program/setting_table.h"

namespace kadrix {
namespace {

// A control named (for tests and screen readers) and put at its place.
template <class Widget>
Widget* Placed(Widget* widget, const char* name, QRect at) {
    widget->setObjectName(name);
    // Relative to the parent: a control inside a group is placed from the group's corner, not the
    // dialog's.
    widget->setGeometry(at);
    return widget;
}

// The Qt parent owns the new widget and deletes it, here and in the helpers below, so plain
// pointers are enough.
QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect at) { return Placed(new QLineEdit(parent), name, at); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    // A shortcut letter in the label's text, if it has one, moves the focus to this field.
    label->setBuddy(buddy);
    return label;
}

// Neither OK nor Cancel is the dialog's default button: Enter in a field presses nothing.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* button = Placed(new QPushButton(text, parent), name, at);
    // Push buttons in a QDialog are auto-default unless told otherwise.
    button->setAutoDefault(false);
    return button;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& text, QRect at) {
    return Placed(new QGroupBox(text, parent), name, at);
}

// The check boxes under "Photos": every row of kDialogSwitches but AutoSave's,
// 20 pixels apart.
constexpr int kPhotoSwitchCount = int(std::tuple_size_v<decltype(kDialogSwitches)>) - 1;
constexpr int kCheckStep = 20;
// The fixed heights below have room for one photo box, and each further one adds a step. With two
// boxes this is 20: the dialog is 385 high, the Photos group 61, and OK and Cancel move down to
// 356.
constexpr int kExtraHeight = (kPhotoSwitchCount - 1) * kCheckStep;

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent, const SettingsFields& fields) : QDialog(parent) {
    setObjectName("SettingsDialog");
    setWindowTitle(UiText("Settings"));
    setFixedSize(201, 365 + kExtraHeight);
    setModal(true);

    // TRANSLATORS: the Settings dialog is about 200 pixels wide; keep its texts short.
    QGroupBox* scalingGroup = MakeGroup(this, "ScalingGroup", UiText("Scaling settings"), {8, 8, 185, 105});
    scaleEdit_ = MakeEdit(scalingGroup, "ScaleEdit", {8, 16, 57, 21});
    // Made from the same kScaleField that SettingsDialogOk checks the number against, so label and
    // check change together. The step and quality labels work alike.
    MakeLabel(scalingGroup, "ScaleLabel", Text(RangeLabel(kScaleField)), {8, 40}, scaleEdit_);
    stepEdit_ = MakeEdit(scalingGroup, "StepEdit", {8, 64, 57, 21});
    MakeLabel(scalingGroup, "StepLabel", Text(RangeLabel(kStepSetting)), {8, 88}, stepEdit_);

    QGroupBox* jpegGroup = MakeGroup(this, "JpegGroup", UiText("JPEG settings"), {8, 120, 185, 57});
    qualityEdit_ = MakeEdit(jpegGroup, "QualityEdit", {8, 16, 57, 21});
    MakeLabel(jpegGroup, "QualityLabel", Text(RangeLabel(kQualitySetting)), {8, 40}, qualityEdit_);

    QGroupBox* autoSaveGroup = MakeGroup(this, "AutoSaveGroup", UiText("AutoSave"), {8, 184, 185, 97});
    nameEdit_ = MakeEdit(autoSaveGroup, "NameEdit", {48, 40, 121, 21});
    // Right-aligned against its field, as high as the field, so that the word fits
    // before the field in any font.
    // TRANSLATORS: the start of AutoSave's file names ("Photo" gives Photo000.jpg); at most 40 pixels wide.
    QLabel* nameLabel = MakeLabel(autoSaveGroup, "NameLabel", UiText("Name"), {16, 48}, nameEdit_);
    // Replaces the place and size MakeLabel gave. The label now ends at 44, four pixels before the
    // field at 48.
    nameLabel->setGeometry(4, 40, 40, 21);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resetCounterButton_ =
        MakeButton(autoSaveGroup, "ResetCounterButton", UiText("Reset files counter"), {48, 64, 121, 23});

    QGroupBox* photosGroup = MakeGroup(this, "PhotosGroup", UiText("Photos"), {8, 288, 185, 41 + kExtraHeight});
    int photoTop = 16;
    std::apply(
        [&](const auto&... row) {
            const auto make = [&](const auto& r) {
                const bool autoSave = r.key == kAutoSaveSetting.key;
                auto* box = new QCheckBox(UiText(r.label), autoSave ? autoSaveGroup : photosGroup);
                box->setObjectName(Text(autoSave ? std::string("AutoSaveCheck") : std::string(r.key) + "Check"));
                box->setGeometry(autoSave ? QRect(8, 16, 161, 17) : QRect(8, photoTop, 169, 17));
                // Photo boxes stand at 16, 36 and so on in row order. AutoSave's box sits in its
                // own group and takes up no step.
                if (!autoSave) photoTop += kCheckStep;
                if (!r.tip.empty()) box->setToolTip(UiText(r.tip));
                // The tab order, the filling and the connections below all go through this list,
                // so a new row in the table needs no code of its own here.
                checks_.emplace_back(r.key, box);
            };
            (make(row), ...);
        },
        kDialogSwitches);
    // The table must hold AutoSave's row: check returns null for an unknown key, and the pointer
    // is used at once.
    autoSaveCheck_ = check(kAutoSaveSetting.key);
    // Checked before toggled is connected, to match the name field and reset button, which start
    // enabled. If the setting is off, unchecking the box below emits toggled and disables them; if
    // it is on, nothing changes and nothing needs to.
    autoSaveCheck_->setChecked(true);

    okButton_ = MakeButton(this, "OkButton", UiText("OK"), {40, 336 + kExtraHeight, 75, 23});
    cancelButton_ = MakeButton(this, "CancelButton", UiText("Cancel"), {120, 336 + kExtraHeight, 75, 23});

    // Each call puts its second widget right after its first, so the chain is built link by link
    // from OK onwards.
    setTabOrder(okButton_, cancelButton_);
    setTabOrder(cancelButton_, scaleEdit_);
    setTabOrder(scaleEdit_, stepEdit_);
    setTabOrder(stepEdit_, qualityEdit_);
    setTabOrder(qualityEdit_, autoSaveCheck_);
    setTabOrder(autoSaveCheck_, nameEdit_);
    setTabOrder(nameEdit_, resetCounterButton_);
    QWidget* before = resetCounterButton_;
    for (const auto& [key, box] : checks_) {
        // Already in the chain, between the quality and the name.
        if (box == autoSaveCheck_) continue;
        setTabOrder(before, box);
        before = box;
    }
    okButton_->setFocus();

    // The fields from the settings in force. Setting the box enables the name
    // and the reset button to match.
    scaleEdit_->setText(Text(fields.scale));
    stepEdit_->setText(Text(fields.step));
    qualityEdit_->setText(Text(fields.quality));
    // Set before textChanged is connected, so that filling the field does not count as an edit.
    nameEdit_->setText(Text(fields.name));
    // Must come before the loop that sets the boxes, which relies on this slot to enable or
    // disable the name and the reset button.
    connect(autoSaveCheck_, &QCheckBox::toggled, this, &SettingsDialog::followAutoSaveCheck);
    connect(nameEdit_, &QLineEdit::textChanged, this,
            [this](const QString& text) {
                if (controls_ != nullptr) controls_->autoFileNameEdited(text.toStdString());
            });
    connect(resetCounterButton_, &QPushButton::clicked, this, [this] {
        if (controls_ != nullptr) controls_->resetCounterClicked();
    });
    connect(okButton_, &QPushButton::clicked, this, &SettingsDialog::confirm);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    for (const auto& [key, box] : checks_) {
        // A key missing from the fields leaves its box as created: AutoSave checked, a photo box
        // unchecked.
        if (const auto field = fields.switches.find(key); field != fields.switches.end()) box->setChecked(field->second);
        // Its toggles are reported by followAutoSaveCheck; connecting it here too would report
        // each one twice.
        if (box == autoSaveCheck_) continue;
        connect(box, &QCheckBox::toggled, this, [this, key = key](bool on) {
            if (controls_ != nullptr) controls_->switchToggled(key, on);
        });
    }
}

// Finds a box by its row's key, or null when there is none; it has answers only once the
// constructor has filled checks_.
QCheckBox* SettingsDialog::check(std::string_view key) const {
    for (const auto& [rowKey, box] : checks_)
        if (rowKey == key) return box;
    return nullptr;
}

void SettingsDialog::followAutoSaveCheck() {
    const bool on = autoSaveCheck_->isChecked();
    // Disabling keeps the text, so the name is still there when AutoSave is switched on again.
    nameEdit_->setEnabled(on);
    resetCounterButton_->setEnabled(on);
    if (controls_ != nullptr) controls_->switchToggled(kAutoSaveSetting.key, on);
}

// The three texts are read before the quality field is overwritten with the answer from ok. The
// dialog closes even when a number was out of range and ignored.
void SettingsDialog::confirm() {
    if (controls_ != nullptr)
        qualityEdit_->setText(QString::fromStdString(controls_->ok(
            scaleEdit_->text().toStdString(), stepEdit_->text().toStdString(), qualityEdit_->text().toStdString())));
    accept();
}

// To be called before the dialog is shown. The pointer is kept, not a copy, so the callbacks must
// outlive their use by the dialog; null detaches them. Setting the scale text reports nothing, as
// no signal of that field is connected.
void SettingsDialog::prepare(const QString& scaleText, const Dialogs::SettingsControls* controls) {
    scaleEdit_->setText(scaleText);
    controls_ = controls;
}

}  // namespace kadrix
