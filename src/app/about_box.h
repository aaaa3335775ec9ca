#pragma once

#include <QDialog>

namespace kadrix {

// The "About" box: icon, name and version, and a Close button.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace kadrix
