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

#include "app/about_box.h"
#include "app/main_window.h"
#include "program/qt_text.h"
#include "output/frame_position_dialog.h"
#include "output/more_sizes_dialog.h"
#include "output/preview_window.h"
#include "output/size_limit_dialog.h"
#include "settings/settings_dialog.h"
#include "view/set_size_dialog.h"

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
        if (!request.askBeforeReplacing) dialog.setOption(QFileDialog::DontConfirmOverwrite);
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

QtShell::QtShell(MainWindow& window) : window_(window) {}

// The client area reaches from below the menu bar to the window's bottom edge.
// The view part counts device pixels. Core takes the bottom 20 rows of the client
// area for the status strip, which is 19 rows high unscaled; the strip is added
// at that unscaled height whatever Qt's scaling makes of it, so core's view area
// is the view in device pixels less one row at every scale, as it is unscaled.
ClientSize QtShell::clientSize() const {
    const ViewWidget* view = window_.view();
    if (window_.isVisible() && view != nullptr) {
        const int strip = window_.height() - view->y() - view->height();
        const QSize device = view->deviceSize();
        return {device.width(), device.height() + strip};
    }
    const int strip = window_.statusBar()->height();
    const qreal ratio = window_.devicePixelRatioF();
    const int viewHeight = window_.height() - window_.menuBar()->sizeHint().height() - strip;
    return {DevicePixels(window_.width(), ratio), DevicePixels(viewHeight, ratio) + strip};
}

void QtShell::setCaption(const std::string& text) { window_.setWindowTitle(Text(text)); }

void QtShell::setStatusText(StatusPanel panel, const std::string& text) {
    if (panel == StatusPanel::Enlargement)
        window_.showEnlargement(Text(text));
    else
        window_.statusPanel(int(panel))->setText(Text(text));
}

void QtShell::showPassingNote(const std::string& text) { window_.showPassingNote(Text(text)); }

void QtShell::showWorkNote(const std::string& text) { window_.showWorkNote(Text(text)); }

// Core sizes a panel from the client width, which counts device pixels, while the
// status bar keeps Qt's scaling: the view's extra device pixels are taken off.
void QtShell::setStatusPanelWidth(StatusPanel panel, int width) {
    QLabel* label = window_.statusPanel(int(panel));
    const int extra = clientSize().width - (window_.view() != nullptr ? window_.view()->width() : window_.width());
    label->resize(std::max(width - extra, 0), label->height());
}

void QtShell::setCursor(CursorShape shape) { window_.view()->setCursor(ToQt(shape)); }

void QtShell::repaintNow() {
    if (window_.isVisible()) window_.view()->repaint();
}

void QtShell::repaintAreaNow(const ClientRect& area) {
    if (repaints_ == Repaints::Whole) {
        repaintNow();
        return;
    }
    if (window_.isVisible()) window_.view()->repaintArea(area);
}

void QtShell::invalidate() { window_.view()->update(); }

BoxAnswer QtShell::messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                              BoxOwner owner) {
    const BoxRequest request{text, caption, icon, buttons, owner};
    return hooks.messageBox ? hooks.messageBox(request) : ShowRealBox(request, &window_);
}

void QtShell::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtShell::setItemEnabled(Component item, bool enabled) {
    if (QAction* a = window_.action(item)) a->setEnabled(enabled);
}

// A caption from outside (a file's name) shown as it is: "&" would mark a
// mnemonic and a tab start a shortcut's text.
void QtShell::setItemCaption(Component item, const std::string& caption) {
    if (QAction* a = window_.action(item)) a->setText(Text(caption).replace('&', "&&").replace('\t', ' '));
}

void QtShell::setItemVisible(Component item, bool visible) {
    if (QAction* a = window_.action(item)) a->setVisible(visible);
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

void QtShell::setWindowRect(const ScreenRect& rect) {
    window_.move(rect.left, rect.top);
    resizeOuter(rect.width, rect.height);
}

// Sizes are outer sizes: the window manager's frame, once known, is taken off.
void QtShell::resizeOuter(int width, int height) {
    const QSize frame = window_.frameGeometry().size() - window_.size();
    if (frame.width() == 0 && frame.height() == 0)
        unframedOuter_ = QSize(width, height);
    else
        unframedOuter_.reset();
    window_.resize(std::max(width - frame.width(), 1), std::max(height - frame.height(), 1));
    unframedSize_ = window_.size();
}

void QtShell::windowMayBeFramed() {
    if (!unframedOuter_) return;
    // Resized since by something else: that size stands.
    if (window_.size() != unframedSize_) {
        unframedOuter_.reset();
        return;
    }
    if (window_.frameGeometry().size() == window_.size()) return;  // not framed yet
    const QSize outer = *unframedOuter_;
    resizeOuter(outer.width(), outer.height());
}

std::optional<std::string> QtShell::runOpenDialog(const FileDialogRequest& request) {
    if (hooks.openDialog) return hooks.openDialog(request);
    return RunFileDialog(&window_, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtShell::runSaveDialog(const FileDialogRequest& request) {
    if (hooks.saveDialog) return hooks.saveDialog(request);
    return RunFileDialog(&window_, request, QFileDialog::AcceptSave);
}

void QtShell::showPreview(const Picture& picture, const std::string& caption) {
    PreviewWindow& preview = window_.previewWindow();
    preview.present(picture, Text(caption));
    runModal(preview);
}

void QtShell::runModal(QDialog& dialog) {
    if (hooks.runModal)
        hooks.runModal(dialog);
    else
        dialog.exec();
}

void QtShell::showAbout() { runModal(window_.aboutBox()); }

bool QtShell::runSetSizeDialog(int dx, int dy, const SetSizeOk& ok) {
    SetSizeDialog& dialog = window_.setSizeDialog();
    // OK runs inside the dialog's own loop: its failures are reported there.
    dialog.setOkHandler([this, &ok](const std::string& widthText, const std::string& heightText) {
        bool close = false;
        window_.guarded([&] { close = ok(widthText, heightText); });
        return close;
    });
    dialog.move(window_.frameGeometry().topLeft() + QPoint(dx, dy));
    dialog.setResult(QDialog::Rejected);
    runModal(dialog);
    dialog.setOkHandler(nullptr);
    return dialog.result() == QDialog::Accepted;
}

bool QtShell::runSettingsDialog(int dx, int dy, const std::string& scaleText, const SettingsControls& controls) {
    // The controls run inside the dialog's own loop: their failures are reported there.
    SettingsControls guarded;
    guarded.switchToggled = [&](std::string_view key, bool checked) {
        window_.guarded([&] { controls.switchToggled(key, checked); });
    };
    guarded.autoFileNameEdited = [&](const std::string& text) {
        window_.guarded([&] { controls.autoFileNameEdited(text); });
    };
    guarded.resetCounterClicked = [&] { window_.guarded([&] { controls.resetCounterClicked(); }); };
    guarded.ok = [&](const std::string& scale, const std::string& step, const std::string& quality) {
        std::string shown = quality;
        window_.guarded([&] { shown = controls.ok(scale, step, quality); });
        return shown;
    };
    SettingsDialog& dialog = window_.settingsDialog();
    dialog.prepare(Text(scaleText), &guarded);
    dialog.move(window_.frameGeometry().topLeft() + QPoint(dx, dy));
    dialog.setResult(QDialog::Rejected);
    runModal(dialog);
    dialog.forgetControls();
    return dialog.result() == QDialog::Accepted;
}

bool QtShell::runFramePositionDialog(const FramePlace& shown, const HeightFor& heightFor, const FramePlaceOk& ok) {
    // OK runs inside the dialog's own loop: its failures are reported there.
    FramePositionDialog dialog(&window_, shown, heightFor, [this, &ok](const FramePlace& place) {
        bool close = false;
        window_.guarded([&] { close = ok(place); });
        return close;
    });
    runModal(dialog);
    return dialog.result() == QDialog::Accepted;
}

std::optional<std::vector<SizeChoice>> QtShell::runMoreSizesDialog(const MoreSizesRequest& request,
                                                                   const AddSize& add) {
    // Add runs inside the dialog's own loop: its failures are reported there.
    const auto guardedAdd = [this, &add](const std::string& text, const std::vector<SizeChoice>& shown) {
        std::optional<std::vector<SizeChoice>> sizes;
        window_.guarded([&] { sizes = add(text, shown); });
        return sizes;
    };
    MoreSizesDialog dialog(&window_, request, guardedAdd);
    runModal(dialog);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return dialog.shown();
}

std::optional<SizeLimitSetting> QtShell::runSizeLimitDialog(const SizeLimitSetting& current) {
    SizeLimitDialog dialog(&window_, current);
    runModal(dialog);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

ScreenRect QtShell::windowRect() const {
    // The outer rectangle: the frame the window manager added, around the normal
    // geometry while minimised and the present one otherwise.
    const QRect inner = window_.isMinimized() ? window_.normalGeometry() : window_.geometry();
    const QMargins frame(window_.geometry().left() - window_.frameGeometry().left(),
                         window_.geometry().top() - window_.frameGeometry().top(),
                         window_.frameGeometry().right() - window_.geometry().right(),
                         window_.frameGeometry().bottom() - window_.geometry().bottom());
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

void QtShell::closeMainWindow() { window_.close(); }

void QtShell::postToUiThread(std::function<void()> task) {
    // Queued on the main window: Qt drops the call if the window is gone first.
    QMetaObject::invokeMethod(
        &window_, [this, task = std::move(task)] { window_.guarded(task); }, Qt::QueuedConnection);
}

}  // namespace kadrix
