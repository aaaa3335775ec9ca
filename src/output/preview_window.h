#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace kadrix {

class Picture;

// The preview window: the output picture at one screen pixel per pixel, and
// below it the caption's size and quality, which a window manager may cut from
// a title as narrow as the picture.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    // Takes a copy of the picture, sizes the client area to it and the line
    // below, and sets caption and tooltip. The first showing is centred on the screen; later ones keep
    // the place where the window was left.
    void present(const Picture& picture, const QString& caption);
    const QImage& image() const { return image_; }
    QLabel* sizeLine() const { return sizeLine_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QLabel* sizeLine_;
    bool placed_ = false;
};

}  // namespace kadrix
