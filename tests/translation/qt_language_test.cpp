/*
 * Builds the whole main window once in German and once in English and compares the texts it shows
 * with literals. Each case sets the language variables first, then constructs the window, and only
 * then reads the menu titles, a status panel and the box raised by the Settings action. The
 * environment object is declared before the window, so it is destroyed after it.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <ostream>

#include <gtest/gtest.h>

#include "qt/test_window.h"
#include "translation/language_environment.h"

namespace kadrix {
namespace {

QStringList MenuTitles(const MainWindow& window) {
    QStringList titles;
    for (const QAction* a : window.menuBar()->actions()) titles << a->text();
    return titles;
}

struct WindowLanguageCase {
    const char* language;
    QStringList menus;
    const char* sizePanel;
    const char* settingsBox;  // Options > Settings... before a picture is open
};

// GoogleTest finds this by argument-dependent lookup, so a failure names the language.
void PrintTo(const WindowLanguageCase& c, std::ostream* out) { *out << c.language; }

class WindowLanguage : public testing::TestWithParam<WindowLanguageCase> {};

TEST_P(WindowLanguage, MenusStatusBarAndBoxesSpeakIt) {
    const WindowLanguageCase& c = GetParam();
    LanguageEnvironment environment;
    // With plain C here, glibc would ignore LANGUAGE.
    environment.use(c.language, "C.UTF-8");
    TestWindow w;
    EXPECT_EQ(MenuTitles(*w.mainWindow), c.menus);
    EXPECT_EQ(w.panel(0), QString::fromUtf8(c.sizePanel));
    w.mainWindow->action(Component::Settings)->trigger();
    // Stops the test before boxes[0] is indexed when no box came.
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].text, c.settingsBox);
}

INSTANTIATE_TEST_SUITE_P(
    Translation, WindowLanguage,
    testing::Values(WindowLanguageCase{"de", {"Datei", "Größe", "Optionen", "Hilfe"}, "Größe 240 x 320",
                                       "Öffnen Sie zuerst ein Bild"},
                    WindowLanguageCase{"en", {"File", "Size", "Options", "Help"}, "Current size 240 x 320",
                                       "Firstly open an image"}),
    [](const testing::TestParamInfo<WindowLanguageCase>& param) { return std::string(param.param.language); });

}  // namespace
}  // namespace kadrix
