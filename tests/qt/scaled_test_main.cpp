#include <QApplication>
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

// The Qt tests of a scaled desktop: Qt reads the scale factor once, when the
// application object is made, so each factor has an executable of its own.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", KADRIX_SCALE_FACTOR, 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    // Numbers keep the C locale's form whatever the machine's locale, as the program has them.
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
