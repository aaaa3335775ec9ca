/*
 * Raises real signals in the test process while a QuitSignals object is attached to a test window,
 * then checks that the window closes and the settings file is written. Signal actions belong to
 * the whole process, so each QuitSignals lives in a scope that ends before the next one is made.
 * The last two tests raise nothing: they read the installed action through sigaction before,
 * during or after that scope.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/quit_signals.h"
#include "base/file_bytes.h"
#include "qt/test_window.h"

namespace kadrix {
namespace {

std::string FileText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The signal's byte is in the socket once raise() returns; the events it
// brings are run until the window has closed.
void RaiseAndRunUntilClosed(int number, MainWindow& window) {
    ASSERT_EQ(raise(number), 0);
    // Bounded, so a window that never closes fails the caller's check instead of hanging the run.
    for (int i = 0; i < 100 && window.isVisible(); ++i) QApplication::processEvents();
}

TEST(QuitSignals, SigtermClosesTheWindowAsTheUserWouldAndSetIniIsWritten) {
    TestWindow w({}, "[Settings]\r\nSizeX=240\r\nSizeY=320\r\n");
    QuitSignals quitSignals(*w.mainWindow);
    ASSERT_TRUE(quitSignals.installed());
    w.mainWindow->action(Component::Size176x220)->trigger();
    // The new size is not in the file yet, so finding SizeX=176 later proves that closing wrote
    // it.
    ASSERT_EQ(FileText(w.settingsPlace.path).find("SizeX=176"), std::string::npos);

    RaiseAndRunUntilClosed(SIGTERM, *w.mainWindow);
    EXPECT_FALSE(w.mainWindow->isVisible());
    const std::string text = FileText(w.settingsPlace.path);
    EXPECT_NE(text.find("SizeX=176\r\nSizeY=220\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Form Settings]\r\nLeft="), std::string::npos) << text;
}

TEST(QuitSignals, SighupAndSigintCloseTheWindowToo) {
    for (const int number : {SIGHUP, SIGINT}) {
        TestWindow w;
        QuitSignals quitSignals(*w.mainWindow);
        RaiseAndRunUntilClosed(number, *w.mainWindow);
        EXPECT_FALSE(w.mainWindow->isVisible()) << number;
        EXPECT_NE(FileText(w.settingsPlace.path).find("[Settings]"), std::string::npos) << number;
    }
}

TEST(QuitSignals, AModalDialogUpIsClosedFirst) {
    TestWindow w;
    QuitSignals quitSignals(*w.mainWindow);
    // Declared after w, so it is destroyed first and leaves its parent window before that window
    // deletes its children.
    QDialog dialog(w.mainWindow);
    dialog.setModal(true);
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    RaiseAndRunUntilClosed(SIGTERM, *w.mainWindow);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(w.mainWindow->isVisible());
    EXPECT_TRUE(std::filesystem::exists(w.settingsPlace.path));
}

TEST(QuitSignals, TheHandlersBeforeComeBackWhenItGoes) {
    struct sigaction before {};
    // A null new action only reads the current one.
    sigaction(SIGTERM, nullptr, &before);
    {
        TestWindow w;
        QuitSignals quitSignals(*w.mainWindow);
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(QuitSignals, ASignalIgnoredBeforeStaysIgnored) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
    {
        TestWindow w;
        QuitSignals quitSignals(*w.mainWindow);
        struct sigaction during {};
        sigaction(SIGHUP, nullptr, &during);
        // EXPECT, not ASSERT, so a failure still reaches the restore below.
        EXPECT_EQ(during.sa_handler, SIG_IGN);
    }
    // Later tests in this process would otherwise inherit the ignored SIGHUP.
    sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace kadrix
