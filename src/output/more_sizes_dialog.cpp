/*
 * Shows sizes as a list with check boxes and lets the user type another, leaving the judgement of
 * the text to a callback. The list widget itself holds the state: showSizes fills it and shown
 * reads it back, checks included. addTyped passes the text and the current list to the callback
 * and rebuilds the list if it gets one in return.
 */
#include "output/more_sizes_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "program/qt_text.h"

namespace kadrix {
namespace {

// Where an item keeps its size.
constexpr int kWidthRole = Qt::UserRole;
// Numbers kept apart from the label spare shown() from parsing the displayed text. The two roles
// must differ, or the height would overwrite the width.
constexpr int kHeightRole = Qt::UserRole + 1;

}  // namespace

MoreSizesDialog::MoreSizesDialog(QWidget* parent, const MoreSizesRequest& request, Dialogs::AddSize add)
    : QDialog(parent), addSize_(std::move(add)) {
    setObjectName("MoreSizesDialog");
    setWindowTitle(UiText("More sizes"));
    setModal(true);

    auto* heading = new QLabel(Text(request.heading), this);
    heading->setObjectName("MoreSizesHeading");
    // Keeps Qt from guessing that the text is rich text and reading characters in it as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);

    list_ = new QListWidget(this);
    list_->setObjectName("SizeList");
    list_->setAccessibleName(UiText("Sizes written beside the target size"));
    list_->setMinimumHeight(120);
    heading->setBuddy(list_);

    auto* fieldLabel = new QLabel(UiText("Add size:"), this);
    field_ = new QLineEdit(this);
    field_->setObjectName("SizeField");
    field_->setPlaceholderText("480 x 640");
    field_->setAccessibleName(UiText("Size to add, width x height"));
    fieldLabel->setBuddy(field_);
    add_ = new QPushButton(UiText("Add"), this);
    add_->setObjectName("AddButton");
    // A push button in a QDialog is auto-default unless told otherwise, and Add could then take
    // Enter from OK.
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &MoreSizesDialog::addTyped);

    note_ = new QLabel(Text(request.note), this);
    note_->setObjectName("OtherShapesNote");
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setVisible(!request.note.empty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(fieldLabel);
    addRow->addWidget(field_, 1);
    addRow->addWidget(add_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list_, 1);
    layout->addLayout(addRow);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    showSizes(request.sizes);
}

void MoreSizesDialog::showSizes(const std::vector<SizeChoice>& sizes) {
    // Deletes the old items with their check marks, so the sizes passed in must already carry the
    // checks to keep.
    list_->clear();
    for (const SizeChoice& choice : sizes) {
        // Giving list_ as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(Text(OutputSizeText(choice.size)), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(choice.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(kWidthRole, choice.size.width);
        item->setData(kHeightRole, choice.size.height);
    }
}

std::vector<SizeChoice> MoreSizesDialog::shown() const {
    std::vector<SizeChoice> sizes;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        sizes.push_back({{item->data(kWidthRole).toInt(), item->data(kHeightRole).toInt()},
                         item->checkState() == Qt::Checked});
    }
    return sizes;
}

void MoreSizesDialog::addTyped() {
    if (!addSize_) return;
    // When the callback refuses, the list and the typed text both stay, so the text can be
    // corrected.
    if (const std::optional<std::vector<SizeChoice>> sizes = addSize_(field_->text().toStdString(), shown())) {
        showSizes(*sizes);
        field_->clear();
    }
    field_->setFocus();
}

void MoreSizesDialog::keyPressEvent(QKeyEvent* event) {
    // A QLineEdit lets Enter travel on to the dialog, where QDialog would press the default button
    // and close it. Caught here, Enter in the field adds the size instead; Key_Enter is the one on
    // the keypad.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && field_->hasFocus()) {
        addTyped();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kadrix
