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

class QLabel;
class QMenu;
class QToolButton;

namespace kadrix {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

// The client area above the status bar: the picture and the frame, painted from
// core's composition; the client origin is its top-left corner.
class ViewWidget : public QWidget {
    Q_OBJECT
public:
    ViewWidget(TForm1& form, App& app);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TForm1& form_;
    App& app_;
    Picture canvas_;
};

// The main window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its creation handler with the command-line
    // arguments (the program name excluded). Tests pass hooks for the desktop.
    explicit TForm1(const std::vector<std::string>& args, DesktopHooks hooks = {});
    ~TForm1() override;

    App& app() { return *app_; }
    QtShell& shell() { return shell_; }
    ViewWidget* view() const { return view_; }
    QLabel* statusPanel(int index) const { return panels_.at(std::size_t(index)); }
    QToolButton* image1() const { return image1_; }
    QToolButton* image2() const { return image2_; }
    QAction* action(Component item) const;
    QMenu* menu(Component item) const;

    void setAboutBox(TForm5* about) { about_ = about; }
    TForm5* aboutBox() const { return about_; }
    void setSetSizeDialog(TForm2* dialog) { setSize_ = dialog; }
    void setSettingsDialog(TForm3* dialog) { settings_ = dialog; }
    void setPreviewWindow(TForm4* preview) { preview_ = preview; }
    TForm4* previewWindow() const { return preview_; }
    TForm3* settingsDialog() const { return settings_; }
    TForm2* setSizeDialog() const { return setSize_; }

    // Runs one handler of core inside the error guard.
    template <class F>
    void guarded(F&& f) {
        RunGuarded(shell_, std::forward<F>(f));
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void connectHandlers();
    void layOutPanels();

    QtShell shell_;
    std::unique_ptr<App> app_;
    ViewWidget* view_ = nullptr;
    std::array<QLabel*, 3> panels_{};
    QToolButton* image1_ = nullptr;
    QToolButton* image2_ = nullptr;
    std::map<Component, QAction*> actions_;
    std::map<Component, QMenu*> menus_;
    TForm2* setSize_ = nullptr;
    TForm3* settings_ = nullptr;
    TForm4* preview_ = nullptr;
    TForm5* about_ = nullptr;
};

}  // namespace kadrix
