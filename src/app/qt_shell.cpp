#include "app/qt_shell.h"

#include <QAction>
#include <cstring>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

#include "app/about_form.h"
#include "app/main_window.h"
#include "program/qt_text.h"
#include "output/preview_form.h"
#include "output/size_limit_form.h"
#include "settings/settings_form.h"
#include "view/set_size_form.h"

namespace kadrix {
namespace {

Qt::CursorShape ToQt(CursorShape shape) {
    switch (shape) {
        case CursorShape::Arrow: return Qt::ArrowCursor;
        case CursorShape::SizeAll: return Qt::SizeAllCursor;
        case CursorShape::SizeVertical: return Qt::SizeVerCursor;
        case CursorShape::SizeHorizontal: return Qt::SizeHorCursor;
        case CursorShape::Hand: return Qt::PointingHandCursor;
        case CursorShape::Busy: return Qt::WaitCursor;
    }
    return Qt::ArrowCursor;
}

// "description|A;B|..." as Qt's "description (A B a b)", both letter cases, since
// the patterns are written in capitals and Linux file names keep their case.
QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = Text(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';')) patterns << p.toLower() << p.toUpper();
        patterns.removeDuplicates();
        out << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return out;
}

// The open dialog takes one existing file; the save dialog adds ".jpg" to a name
// typed without an extension and asks before replacing a file.
std::optional<std::string> RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix("jpg");
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtNameFilters(request.filter));
    dialog.setDirectory(Text(request.initialFolder));
    if (!request.fileName.empty()) dialog.selectFile(Text(request.fileName));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // File names are bytes; the local encoding gives back the ones the system holds.
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

BoxAnswer ShowRealBox(const BoxRequest& r, QWidget* mainWindow) {
    QWidget* parent = nullptr;
    if (r.owner == BoxOwner::MainWindow) parent = mainWindow;
    if (r.owner == BoxOwner::ActiveDialog) parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow;
    QMessageBox box(parent);
    box.setWindowTitle(Text(r.caption));
    box.setTextFormat(Qt::PlainText);
    // Line ends may be CR alone; the label breaks lines at LF.
    box.setText(Text(r.text).replace("\r\n", "\n").replace('\r', '\n'));
    switch (r.icon) {
        case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
        case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (r.buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return BoxAnswer::Ok;
}

}  // namespace

QtShell::QtShell(TForm1& form) : form_(form) {}

// The client area reaches from below the menu bar to the window's bottom edge.
// The view part counts device pixels. Core takes the bottom 20 rows of the client
// area for the status strip, which is 19 rows high unscaled; the strip is added
// at that unscaled height whatever Qt's scaling makes of it, so core's view area
// is the view in device pixels less one row at every scale, as it is unscaled.
ClientSize QtShell::clientSize() const {
    const ViewWidget* view = form_.view();
    if (form_.isVisible() && view != nullptr) {
        const int strip = form_.height() - view->y() - view->height();
        const QSize device = view->deviceSize();
        return {device.width(), device.height() + strip};
    }
    const int strip = form_.statusBar()->height();
    const qreal ratio = form_.devicePixelRatioF();
    const int viewHeight = form_.height() - form_.menuBar()->sizeHint().height() - strip;
    return {DevicePixels(form_.width(), ratio), DevicePixels(viewHeight, ratio) + strip};
}

void QtShell::setCaption(const std::string& text) { form_.setWindowTitle(Text(text)); }

void QtShell::setStatusText(int panel, const std::string& text) { form_.statusPanel(panel)->setText(Text(text)); }

// Core sizes a panel from the client width, which counts device pixels, while the
// status bar keeps Qt's scaling: the view's extra device pixels are taken off.
void QtShell::setStatusPanelWidth(int panel, int width) {
    QLabel* label = form_.statusPanel(panel);
    const int extra = clientSize().width - (form_.view() != nullptr ? form_.view()->width() : form_.width());
    label->resize(std::max(width - extra, 0), label->height());
}

void QtShell::setCursor(CursorShape shape) { form_.view()->setCursor(ToQt(shape)); }

void QtShell::repaintNow() {
    if (form_.isVisible()) form_.view()->repaint();
}

void QtShell::repaintAreaNow(const ClientRect& area) {
    if (wholeRepaints) {
        repaintNow();
        return;
    }
    if (form_.isVisible()) form_.view()->repaintArea(area);
}

void QtShell::invalidate() { form_.view()->update(); }

BoxAnswer QtShell::messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                              BoxOwner owner) {
    const BoxRequest request{text, caption, icon, buttons, owner};
    return hooks.messageBox ? hooks.messageBox(request) : ShowRealBox(request, &form_);
}

void QtShell::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtShell::setSettingsScaleField(const std::string& text) {
    if (TForm3* settings = form_.settingsDialog()) settings->setScaleText(Text(text));
}

void QtShell::setItemEnabled(Component item, bool enabled) {
    if (QAction* a = form_.action(item)) a->setEnabled(enabled);
}

bool QtShell::clipboardHasImage() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

std::optional<Picture> QtShell::clipboardImage() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasImage()) return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    Picture picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.row(y), image.constScanLine(y), std::size_t(image.width()) * sizeof(Pixel));
    return picture;
}

void QtShell::openWithDesktop(const std::string& fileOrUrl) {
    if (hooks.openWithDesktop) {
        hooks.openWithDesktop(fileOrUrl);
        return;
    }
    const QString target = Text(fileOrUrl);
    const QUrl url = target.startsWith('/') ? QUrl::fromLocalFile(target) : QUrl(target);
    QDesktopServices::openUrl(url);
}

void QtShell::setWindowLeft(int left) { form_.move(left, form_.y()); }
void QtShell::setWindowTop(int top) { form_.move(form_.x(), top); }

// Sizes are outer sizes: the window manager's frame, once known, is taken off.
// Until a window manager frames the window its frame is unknown and taken as
// none; the size is then remembered and set again once the frame is known.
void QtShell::setWindowWidth(int width) { resizeOuter(width, 0); }
void QtShell::setWindowHeight(int height) { resizeOuter(0, height); }

void QtShell::resizeOuter(int width, int height) {
    const QSize frame = form_.frameGeometry().size() - form_.size();
    QSize inner = form_.size();
    if (width != 0) {
        unframedWidth_ = frame.width() == 0 ? width : 0;
        inner.setWidth(std::max(width - frame.width(), 1));
    }
    if (height != 0) {
        unframedHeight_ = frame.height() == 0 ? height : 0;
        inner.setHeight(std::max(height - frame.height(), 1));
    }
    form_.resize(inner);
    unframedSize_ = form_.size();
}

void QtShell::windowMayBeFramed() {
    if (unframedWidth_ == 0 && unframedHeight_ == 0) return;
    const int width = unframedWidth_, height = unframedHeight_;
    // Resized since by something else: that size stands.
    if (form_.size() != unframedSize_) {
        unframedWidth_ = unframedHeight_ = 0;
        return;
    }
    if (form_.frameGeometry().size() == form_.size()) return;  // not framed yet
    resizeOuter(width, height);
    unframedWidth_ = unframedHeight_ = 0;
}

std::optional<std::string> QtShell::runOpenDialog(const FileDialogRequest& request) {
    if (hooks.openDialog) return hooks.openDialog(request);
    return RunFileDialog(&form_, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtShell::runSaveDialog(const FileDialogRequest& request) {
    if (hooks.saveDialog) return hooks.saveDialog(request);
    return RunFileDialog(&form_, request, QFileDialog::AcceptSave);
}

void QtShell::showPreview(const Picture& picture, const std::string& caption) {
    if (TForm4* preview = form_.previewWindow()) {
        preview->present(picture, Text(caption));
        runModal(*preview);
    }
}

void QtShell::runModal(QDialog& dialog) {
    if (hooks.runModal)
        hooks.runModal(dialog);
    else
        dialog.exec();
}

void QtShell::showAbout() {
    if (TForm5* about = form_.aboutBox()) runModal(*about);
}

void QtShell::showSetSizeDialog(int dx, int dy) {
    if (TForm2* dialog = form_.setSizeDialog()) {
        dialog->move(form_.frameGeometry().topLeft() + QPoint(dx, dy));
        runModal(*dialog);
    }
}

void QtShell::showSettingsDialog(int dx, int dy) {
    if (TForm3* dialog = form_.settingsDialog()) {
        dialog->move(form_.frameGeometry().topLeft() + QPoint(dx, dy));
        runModal(*dialog);
    }
}

std::optional<SizeLimitSetting> QtShell::runSizeLimitDialog(const SizeLimitSetting& current) {
    SizeLimitForm dialog(&form_, current);
    runModal(dialog);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

ScreenRect QtShell::windowRect() const {
    // The outer rectangle: the frame the window manager added, around the normal
    // geometry while minimised and the present one otherwise.
    const QRect inner = form_.isMinimized() ? form_.normalGeometry() : form_.geometry();
    const QMargins frame(form_.geometry().left() - form_.frameGeometry().left(),
                         form_.geometry().top() - form_.frameGeometry().top(),
                         form_.frameGeometry().right() - form_.geometry().right(),
                         form_.frameGeometry().bottom() - form_.geometry().bottom());
    const QRect outer = inner.marginsAdded(frame);
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

std::vector<ScreenRect> QtShell::screenRects() const {
    std::vector<ScreenRect> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        const QRect r = primary->geometry();
        out.push_back({r.left(), r.top(), r.width(), r.height()});
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) continue;
        const QRect r = screen->geometry();
        out.push_back({r.left(), r.top(), r.width(), r.height()});
    }
    return out;
}

void QtShell::closeMainWindow() { form_.close(); }

void QtShell::postToUiThread(std::function<void()> task) {
    // Queued on the main window: Qt drops the call if the window is gone first.
    QMetaObject::invokeMethod(
        &form_, [this, task = std::move(task)] { form_.guarded(task); }, Qt::QueuedConnection);
}

}  // namespace kadrix
