/*
 * Declares a modal Qt dialog that its constructor sets up completely.
 */
#pragma once

#include <QDialog>

namespace kadrix {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

}  // namespace kadrix
