#pragma once
// The batch build: a skin named on the command line at start is built into a launcher without any
// question, next to the program, and the program then ends.
#include <QString>

class QWidget;

namespace vorn {

class TuForm;

struct BatchBuildPlaces {
    QString optionsPath;                           // the channel options; empty: the program's search
    QString outputFolder;                          // the launcher goes here, named after its desktop shortcut name
    QString iconPath = QStringLiteral("ICON.ico"); // relative paths are taken from the current folder
};

// The channel options the program finds (app/channelfile.h), and the program's folder for the launcher.
BatchBuildPlaces defaultBatchBuildPlaces();

// Builds the launcher of `form` from the channel options read afresh, with the game record they give and
// the carried (or configured) launcher template. The build's messages (no server list, no start button, a
// refused channel number, a file that cannot be embedded) are shown in "提示" boxes; a failure is shown in
// the application's error dialog. Returns true when the launcher was written.
bool runBatchBuild(TuForm &form, QWidget *parent, const BatchBuildPlaces &places = defaultBatchBuildPlaces());

} // namespace vorn
