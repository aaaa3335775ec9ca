#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>

class QLineEdit;
class QPushButton;

namespace kadrix {

// The "Set size" dialog: a free width and height for the target size.
class SetSizeDialog : public QDialog {
    Q_OBJECT
public:
    // The fields start at the "Other size..." values in force at creation.
    SetSizeDialog(QWidget* parent, int otherWidth, int otherHeight);

    // What OK does while the dialog is shown: it hands the two texts to ok, which
    // says whether the dialog closes.
    using OkHandler = std::function<bool(const std::string& widthText, const std::string& heightText)>;
    void setOkHandler(OkHandler ok) { ok_ = std::move(ok); }

    QLineEdit* widthEdit() const { return widthEdit_; }
    QLineEdit* heightEdit() const { return heightEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

private:
    void confirm();

    OkHandler ok_;
    QLineEdit* widthEdit_;
    QLineEdit* heightEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace kadrix
