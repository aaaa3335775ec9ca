#pragma once

#include <QDialog>

class QLineEdit;

namespace kadrix {

// The "Settings" dialog. Created once at start-up, after the main window.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent);

    // The scale field, which the zoom and open commands write.
    void setScaleText(const QString& text);
    QString scaleText() const;

private:
    QLineEdit* edit1_;
};

}  // namespace kadrix
