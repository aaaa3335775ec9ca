#pragma once

#include <QMainWindow>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/qt_shell.h"
#include "view/view_widget.h"

class QLabel;
class QTimer;
class QMenu;
class QToolButton;

namespace kadrix {

class AboutBox;
class PreviewWindow;
class SetSizeDialog;
class SettingsDialog;

// The main window. It owns the program's other windows, its dialogs, which it
// makes once the settings are read, and which go before it.
class MainWindow : public QMainWindow, private ViewEvents {
    Q_OBJECT
public:
    // Builds the window, runs its creation handler with the command-line
    // arguments (the program name excluded) and the settings file's place, then
    // makes the dialogs from the settings in force. Tests pass hooks for the desktop
    // and a worker that reads files when they say (App's decodes).
    MainWindow(const std::vector<std::string>& args, const SettingsPlace& settings, DesktopHooks hooks = {},
               DecodeWorker* decodes = nullptr);
    ~MainWindow() override;

    App& app() { return *app_; }
    QtShell& shell() { return shell_; }
    ViewWidget* view() const { return view_; }
    // Panels 0 to 2, and the enlargement warning (StatusPanel::Enlargement).
    QLabel* statusPanel(int index) const {
        return index == int(StatusPanel::Enlargement) ? enlargementNote_ : panels_.at(std::size_t(index));
    }
    QToolButton* fitToWindowButton() const { return fitToWindowButton_; }
    QToolButton* trueSizeButton() const { return trueSizeButton_; }
    // A note shown for a few seconds after the zoom buttons on panel 1.
    void showPassingNote(const QString& text);
    QLabel* passingNote() const { return passingNote_; }
    // A note in the same place for as long as some work runs; empty text ends it.
    void showWorkNote(const QString& text);
    // The enlargement warning at the right end of panel 1; empty text hides it.
    void showEnlargement(const QString& text);
    QAction* action(Component item) const;
    QMenu* menu(Component item) const;

    SetSizeDialog& setSizeDialog() const { return *setSizeDialog_; }
    SettingsDialog& settingsDialog() const { return *settingsDialog_; }
    PreviewWindow& previewWindow() const { return *previewWindow_; }
    AboutBox& aboutBox() const { return *aboutBox_; }

    // Runs one handler of core inside the error guard.
    // Whatever it changed, the enlargement warning follows at once.
    template <class F>
    void guarded(F&& f) {
        RunHandler(shell_, std::forward<F>(f));
        followEnlargement();
    }
    // The same for a command that may move a check mark (a menu entry, a dialog's
    // OK, the start): the Size menu then shows core's marks again, which a click
    // on a checkable entry may have changed.
    template <class F>
    void guardedCommand(F&& f) {
        guarded(std::forward<F>(f));
        mirrorCheckMarks();
        refreshEntries();
    }
    void mirrorCheckMarks();
    // The entries' enabled states as the menus show them when they open, set
    // again after each command and when the clipboard changes, so that a key
    // reaches only what its menu would offer.
    void refreshEntries();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void makeDialogs();
    void followEnlargement();

    void paintView(Picture& canvas, Pixel background, const ClientRect& area) override;
    void viewMouseDown(std::int32_t x, std::int32_t y) override;
    void viewMouseMove(ButtonsAndKeys shift, std::int32_t x, std::int32_t y) override;
    void viewMouseUp() override;
    std::string viewHint() override;

    void buildMenu();
    void buildStatusBar();
    // The action or button that gives the command of item.
    QObject* commandSource(Component item) const;
    void connectHandlers();
    void layOutPanels();

    QtShell shell_;
    std::unique_ptr<App> app_;
    ViewWidget* view_ = nullptr;
    std::array<QLabel*, 3> panels_{};
    QToolButton* fitToWindowButton_ = nullptr;
    QToolButton* trueSizeButton_ = nullptr;
    QLabel* passingNote_ = nullptr;
    QLabel* enlargementNote_ = nullptr;
    QTimer* passingNoteTimer_ = nullptr;
    bool workNoteShown_ = false;
    std::map<Component, QAction*> actions_;
    std::map<Component, QMenu*> menus_;
    std::unique_ptr<SetSizeDialog> setSizeDialog_;
    std::unique_ptr<SettingsDialog> settingsDialog_;
    std::unique_ptr<PreviewWindow> previewWindow_;
    std::unique_ptr<AboutBox> aboutBox_;
};

}  // namespace kadrix
