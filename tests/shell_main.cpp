// GoogleTest main of the shell tests: the program's own application object (error dialog at the event
// loop's edge, fonts, widget peers), offscreen.
#include "app/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vorn::Application app(argc, argv);
    // Windows the tests close must not end the run.
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
