// GoogleTest main of the shell tests: the program's own application object (error dialog at the event
// loop's edge, fonts, widget peers), offscreen.
#include "app/application.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vorn::Application app(argc, argv);
    // Settings, recent files and recovery files go to a test folder, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Windows the tests close must not end the run.
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
