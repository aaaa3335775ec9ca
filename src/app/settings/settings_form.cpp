/*
 * Builds the settings dialog as a modal window of fixed size.
 */
#include "app/settings/settings_form.h"

namespace kadrix {

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName("TForm3");
    setWindowTitle("Settings");
    setModal(true);
    setFixedSize(201, 317);
}

}  // namespace kadrix
