#include "view/set_size_form.h"

namespace kadrix {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName("TForm2");
    setWindowTitle("Set size");
    setModal(true);
    setFixedSize(232, 83);
}

}  // namespace kadrix
