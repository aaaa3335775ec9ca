#include "app/qt_shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "app/about_form.h"
#include "app/main_window.h"
#include "view/set_size_form.h"

namespace kadrix {
namespace {

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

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

BoxAnswer ShowRealBox(const BoxRequest& r, QWidget* mainWindow) {
    QWidget* parent = nullptr;
    if (r.owner == BoxOwner::MainWindow) parent = mainWindow;
    if (r.owner == BoxOwner::ActiveDialog) parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow;
    QMessageBox box(parent);
    box.setWindowTitle(Text(r.caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(Text(r.text));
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

ClientSize QtShell::clientSize() const {
    // The client area reaches from below the menu bar to the window's bottom edge,
    // the status bar included.
    if (form_.isVisible() && form_.view() != nullptr)
        return {form_.view()->width(), form_.height() - form_.view()->y()};
    return {form_.width(), form_.height() - form_.menuBar()->sizeHint().height()};
}

void QtShell::setCaption(const std::string& text) {
    form_.setWindowTitle(Text(text));
    QApplication::setApplicationName(Text(text));
}

void QtShell::setStatusText(int panel, const std::string& text) { form_.statusPanel(panel)->setText(Text(text)); }

void QtShell::setStatusPanelWidth(int panel, int width) {
    QLabel* label = form_.statusPanel(panel);
    label->resize(std::max(width, 0), label->height());
}

void QtShell::setCursor(CursorShape shape) { form_.view()->setCursor(ToQt(shape)); }

void QtShell::repaintNow() {
    if (form_.isVisible()) form_.view()->repaint();
}

void QtShell::invalidate() { form_.view()->update(); }

BoxAnswer QtShell::messageBox(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons,
                              BoxOwner owner) {
    const BoxRequest request{text, caption, icon, buttons, owner};
    return hooks.messageBox ? hooks.messageBox(request) : ShowRealBox(request, &form_);
}

void QtShell::setItemEnabled(Component item, bool enabled) {
    if (QAction* a = form_.action(item)) a->setEnabled(enabled);
}

void QtShell::setItemChecked(Component item, bool checked) {
    checked_[item] = checked;
    if (QAction* a = form_.action(item)) {
        if (checked && !a->isCheckable()) a->setCheckable(true);
        a->setChecked(checked);
    }
}

void QtShell::restoreCheckMarks() {
    for (const auto& [item, on] : checked_)
        if (on) form_.action(item)->setChecked(true);
    for (const auto& [item, on] : checked_)
        if (!on) form_.action(item)->setChecked(false);
}

bool QtShell::clipboardHasImage() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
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
void QtShell::setWindowWidth(int width) {
    const int frame = form_.frameGeometry().width() - form_.width();
    form_.resize(std::max(width - frame, 1), form_.height());
}

void QtShell::setWindowHeight(int height) {
    const int frame = form_.frameGeometry().height() - form_.height();
    form_.resize(form_.width(), std::max(height - frame, 1));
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

void QtShell::closeMainWindow() { form_.close(); }

}  // namespace kadrix
