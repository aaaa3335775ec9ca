/*
 * A dialog that adds nothing to QDialog but its constructor.
 */
#pragma once

#include <QDialog>

namespace kadrix {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

}  // namespace kadrix
