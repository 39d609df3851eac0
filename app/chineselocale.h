#pragma once
// The desktop program speaks Chinese whatever the system language: its dates and numbers and the texts of
// Qt's own dialogs (files, colours, questions) follow a Chinese locale, not LANG.
class QCoreApplication;

namespace vorn {

// Makes the default locale and Qt's system locale Chinese (China). Call before the application object is
// made: Qt reads the system locale once, at its first use.
void useChineseLocale();

// Installs Qt's own Chinese translation (Debian: qt6-translations-l10n) and the few texts of its dialogs
// that translation lacks. False when the system has no Qt translation (the dialogs then keep those few
// Chinese texts and are English otherwise).
bool installChineseQtTexts(QCoreApplication *app);

} // namespace vorn
