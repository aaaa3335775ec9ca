/*
 * Points the update check at a local HTTP server and runs it from the menu entry, to show that the
 * entry stays disabled from the click until the answer's box is closed.
 */
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "qt/test_window.h"
#include "support/tiny_http_server.h"

namespace kadrix {
namespace {

TEST(UpdateOnTheWindow, TheEntryIsGreyedUntilTheAnswerIsShown) {
    // The body is 4 + 2 + 10 = 16 bytes, and Content-Length has to follow it when the text
    // changes.
    TinyHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n1001\r\n<b>1.1</b>");
    ::setenv("KADRIX_UPDATE_HOST", server.host().c_str(), 1);
    TestWindow w;
    QEventLoop loop;
    bool enabledWhileShown = true;
    // Runs inside the box call, so it sees the entry while the box is up; quit ends loop.exec
    // below.
    w.onBox = [&] {
        enabledWhileShown = w.mainWindow->action(Component::CheckForUpdate)->isEnabled();
        loop.quit();
    };
    w.mainWindow->action(Component::CheckForUpdate)->trigger();
    EXPECT_FALSE(w.mainWindow->action(Component::CheckForUpdate)->isEnabled());
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a bound, should the answer never come
    loop.exec();
    ::unsetenv("KADRIX_UPDATE_HOST");
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, "New version <b>1.1</b> is available.\r\rWould you like to visit the Kadrix website now?");
    EXPECT_FALSE(enabledWhileShown);
    EXPECT_TRUE(w.mainWindow->action(Component::CheckForUpdate)->isEnabled());
    EXPECT_TRUE(w.opened.empty());  // answered No
}

}  // namespace
}  // namespace kadrix
