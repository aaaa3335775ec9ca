#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/main_window.h"
#include "output/preview_window.h"
#include "settings/settings_dialog.h"
#include "view/set_size_dialog.h"
#include "base/paths.h"
#include "support/scratch_folder.h"
#include "support/test_decode_worker.h"
#include "support/test_encode_worker.h"

namespace kadrix {

// The program's windows as start-up makes them, shown on the offscreen platform,
// with the desktop replaced: boxes, file dialogs and the desktop's opener are
// recorded, and a modal dialog is shown without a loop of its own and driven by
// driveDialog before it returns.
struct TestWindow {
    static int NextNumber() {
        static int count = 0;
        return ++count;
    }
    std::deque<BoxAnswer> answers;  // for boxes with Yes and No; empty: No
    std::function<void()> onBox = [] {};  // runs as each box is recorded
    std::vector<BoxRequest> boxes;
    std::vector<std::string> opened;
    std::vector<FileDialogRequest> openRequests, saveRequests;
    std::optional<std::string> openAnswer, saveAnswer;
    std::vector<std::string> modalTitles;
    std::function<void(QDialog&)> driveDialog = [](QDialog&) {};
    // Where files are read, and where saves and the preview encode: at once,
    // unless told to hold them.
    TestDecodeWorker decodes;
    TestEncodeWorker encodes;

    // The settings file of this window, in a folder of its own; the file dialogs
    // start in the program folder, as a portable copy's do.
    ScratchFolder settingsFolder{"window" + std::to_string(NextNumber())};
    SettingsPlace settingsPlace{settingsFolder.path("set.ini"), ProgramFolder()};
    std::unique_ptr<MainWindow> ownedWindow;
    MainWindow* mainWindow = nullptr;

    // settingsText: the set.ini the program finds at start; none when empty.
    explicit TestWindow(std::vector<std::string> args = {}, const std::string& settingsText = {}) {
        if (!settingsText.empty()) std::ofstream(settingsPlace.path, std::ios::binary) << settingsText;
        DesktopHooks hooks;
        hooks.messageBox = [this](const BoxRequest& r) {
            boxes.push_back(r);
            onBox();
            if (r.buttons == BoxButtons::Ok) return BoxAnswer::Ok;
            if (answers.empty()) return BoxAnswer::No;
            const BoxAnswer a = answers.front();
            answers.pop_front();
            return a;
        };
        hooks.openWithDesktop = [this](const std::string& s) { opened.push_back(s); };
        hooks.openDialog = [this](const FileDialogRequest& r) {
            openRequests.push_back(r);
            return openAnswer;
        };
        hooks.saveDialog = [this](const FileDialogRequest& r) {
            saveRequests.push_back(r);
            return saveAnswer;
        };
        hooks.runModal = [this](QDialog& d) {
            d.show();
            QApplication::processEvents();
            modalTitles.push_back(d.windowTitle().toStdString());
            driveDialog(d);
            d.hide();
        };
        // A file named on the command line is read once the window shows, as the
        // decode thread's result comes back through the event loop.
        decodes.hold = true;
        ownedWindow = std::make_unique<MainWindow>(args, settingsPlace, hooks, &decodes);
        mainWindow = ownedWindow.get();
        mainWindow->app().encoder().useWorker(encodes);
        mainWindow->show();
        QApplication::processEvents();
        decodes.hold = false;
        decodes.finishAll();
    }

    // Runs the window's queued events (a drop opens from there) and reads the
    // files held, until the file last asked for is shown or reported.
    void waitForOpening() {
        QApplication::processEvents();
        decodes.finishAll();
        ASSERT_FALSE(mainWindow->app().stepping().waiting()) << "a read never came back";
    }

    const ViewState& view() const { return mainWindow->app().state().view; }
    AppState& state() { return mainWindow->app().state(); }
    std::string title() const { return mainWindow->windowTitle().toStdString(); }
    QString panel(int index) const { return mainWindow->statusPanel(index)->text(); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = mainWindow->view();
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(target, &event);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(mainWindow->view(), &event);
    }
    void wheel(int delta) { wheelOver(mainWindow->view(), QPoint(0, delta)); }
    // A wheel turn over the middle of target, delivered as Qt delivers a real one:
    // to the widget under the pointer, then up its parents while it is ignored
    // (Qt passes on only the window system's own wheel events).
    void wheelOver(QWidget* target, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint global = target->mapToGlobal(target->rect().center());
        for (QWidget* w = target; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
            QWheelEvent event(QPointF(w->mapFromGlobal(global)), QPointF(global), QPoint(), angleDelta, Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            event.setAccepted(false);
            QApplication::sendEvent(w, &event);
            if (event.isAccepted()) return;
        }
    }
};

}  // namespace kadrix
