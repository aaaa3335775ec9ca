#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

#include "qt/test_window.h"

namespace kadrix {
namespace {

// The entries the Help menu shows, in order; a separator is "-".
QStringList ShownEntries(const QMenu& menu) {
    QStringList shown;
    for (const QAction* a : menu.actions())
        if (a->isVisible()) shown << (a->isSeparator() ? QString("-") : a->text());
    return shown;
}

TEST(HelpMenu, OffersTheUpdateCheckOnlyWhenItIsBuilt) {
    TestWindow w;
    const QMenu* help = w.mainWindow->menu(Component::HelpMenu);
    ASSERT_NE(help, nullptr);
#if KADRIX_UPDATE_CHECK
    EXPECT_EQ(ShownEntries(*help),
              (QStringList{"View help...", "-", "Check for update", "Visit home page", "-", "About..."}));
#else
    EXPECT_EQ(ShownEntries(*help), (QStringList{"View help...", "-", "Visit home page", "-", "About..."}));
    // The hidden entry does nothing, even when triggered.
    QAction* entry = w.mainWindow->action(Component::CheckForUpdate);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(w.boxes.empty());
    EXPECT_TRUE(w.opened.empty());
#endif
}

}  // namespace
}  // namespace kadrix
