#pragma once

#include <QDialog>

namespace kadrix {

// The "About" box: icon, name and version, and a Close button.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};

}  // namespace kadrix
