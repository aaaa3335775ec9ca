#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kadrix {

class TForm1;

// The "Set size" dialog: a free width and height for the target size.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TForm1& form1);

    QLineEdit* edit1() const { return edit1_; }
    QLineEdit* edit2() const { return edit2_; }
    QPushButton* button1() const { return button1_; }
    QPushButton* button2() const { return button2_; }

private:
    void Button1Click();

    TForm1& form1_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QPushButton* button1_;
    QPushButton* button2_;
};

}  // namespace kadrix
