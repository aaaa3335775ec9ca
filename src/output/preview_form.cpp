/*
 * Builds an empty modal dialog fixed at 240 by 320.
 */
#include "output/preview_form.h"

namespace kadrix {

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName("TForm4");
    setWindowTitle("Preview");
    setModal(true);
    setFixedSize(240, 320);
}

}  // namespace kadrix
