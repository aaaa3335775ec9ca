#pragma once

#include <QDialog>
#include <vector>

#include "program/shell.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kadrix {

// The "More sizes" dialog: the sizes a save may write beside the target size,
// each with its check box; a field and a button to add a size typed there; and
// a line on the kept sizes that the frame's shape leaves out.
class MoreSizesDialog : public QDialog {
    Q_OBJECT
public:
    MoreSizesDialog(QWidget* parent, const MoreSizesRequest& request, Dialogs::AddSize add);

    // The sizes as shown, with their check marks.
    std::vector<SizeChoice> shown() const;
    QListWidget* sizeList() const { return list_; }
    QLineEdit* sizeField() const { return field_; }
    QPushButton* addButton() const { return add_; }
    QLabel* note() const { return note_; }

protected:
    // Enter in the field adds its size rather than closing the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSizes(const std::vector<SizeChoice>& sizes);
    void addTyped();

    Dialogs::AddSize addSize_;
    QListWidget* list_;
    QLineEdit* field_;
    QPushButton* add_;
    QLabel* note_;
};

}  // namespace kadrix
