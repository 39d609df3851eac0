#pragma once
// The desktop program from start to end: one instance per user, the carried default skin in a temporary
// file, the settings, the main window and the event loop.
#include <QStringList>

namespace vorn {

class Application;

// Runs the program with the command-line arguments after the program name (see argumentsAsFileNames);
// returns its exit code. A second start hands its document to the running program and returns at once,
// without showing anything.
int runDesktopProgram(Application &app, const QStringList &arguments);

} // namespace vorn
