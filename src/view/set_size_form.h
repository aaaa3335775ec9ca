#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace kadrix {

// The "Set size" dialog: a free width and height for the target size.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    // OK hands the two texts to ok, which says whether the dialog closes. The
    // fields start at the "Other size..." values in force at creation.
    using OkHandler = std::function<bool(const std::string& widthText, const std::string& heightText)>;
    TForm2(QWidget* parent, int otherWidth, int otherHeight, OkHandler ok);

    QLineEdit* edit1() const { return edit1_; }
    QLineEdit* edit2() const { return edit2_; }
    QPushButton* button1() const { return button1_; }
    QPushButton* button2() const { return button2_; }

private:
    void Button1Click();

    OkHandler ok_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QPushButton* button1_;
    QPushButton* button2_;
};

}  // namespace kadrix
