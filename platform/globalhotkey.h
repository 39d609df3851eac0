#pragma once
// A key combination that reaches the program whichever program has the keyboard: an X11 key grab on the
// root window, RegisterHotKey on Windows. Where the display server offers neither (Wayland, the offscreen
// platform) the service exists but never fires, and nothing reports an error.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace vorn {

class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotKey() override = default;

    // Takes the short cut (see platform/shortcut.h) for this program, giving up the one held before.
    // False, with nothing held, when the system refuses it (another program holds the combination) or
    // offers no hot keys.
    virtual bool setShortCut(quint16 shortCut) = 0;
    virtual void clear() = 0;
    virtual quint16 shortCut() const = 0;

Q_SIGNALS:
    void activated();
};

// The service of the running platform.
std::unique_ptr<GlobalHotKey> createGlobalHotKey();

// Hides a window without telling the toolkit, so that a modal window keeps its event loop while hidden.
// False where the platform offers no such thing; the window is then left as it is.
bool hideNativeWindow(QWidget *window);
void showNativeWindow(QWidget *window);

} // namespace vorn
