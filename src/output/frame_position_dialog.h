#pragma once

#include <QDialog>
#include <functional>

#include "program/frame_place.h"

class QLabel;
class QSpinBox;

namespace kadrix {

// The "Frame position" dialog: the frame's left, top and width in picture
// pixels, and the height that follows, read-only.
class FramePositionDialog : public QDialog {
    Q_OBJECT
public:
    using HeightFor = std::function<std::int32_t(std::int32_t width)>;
    using OkHandler = std::function<bool(const FramePlace& place)>;
    // OK hands the typed place to ok, which says whether the dialog closes.
    FramePositionDialog(QWidget* parent, const FramePlace& shown, HeightFor heightFor, OkHandler ok);

    QSpinBox* leftBox() const { return left_; }
    QSpinBox* topBox() const { return top_; }
    QSpinBox* widthBox() const { return width_; }
    QLabel* heightText() const { return height_; }

private:
    void showHeight();
    void confirm();

    HeightFor heightFor_;
    OkHandler ok_;
    QSpinBox* left_;
    QSpinBox* top_;
    QSpinBox* width_;
    QLabel* height_;
};

}  // namespace kadrix
