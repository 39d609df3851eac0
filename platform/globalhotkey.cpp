/*
 * createGlobalHotKey returns a system-wide hot key. It uses a passive key grab when Qt runs on an
 * X11 connection and RegisterHotKey on Windows. In all other cases it returns an object that never
 * fires. Each active kind installs itself as a native event filter on qApp, consumes its own key
 * events and emits activated through a queued call. setShortCut always clears the previous key
 * first, so an object holds at most one combination. After a failure it is left cleared, with
 * shortCut() returning 0. hideNativeWindow and showNativeWindow withdraw and map a top-level
 * window directly through the window system.
 */
#include "platform/globalhotkey.h"

#include "platform/shortcut.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(VORN_HAVE_XCB)
#include <xcb/xcb.h>
#endif
#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <QUuid>
#include <windows.h>
#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000 // Windows 7 and later; older headers lack the name
#endif
#endif

namespace vorn {

namespace {

// Where the platform offers no hot keys: holds the key, never fires.
class InactiveHotKey : public GlobalHotKey {
public:
    // Always refuses, so shortCut() stays 0.
    bool setShortCut(quint16) override
    {
        m_shortCut = 0;
        return false;
    }
    void clear() override {}
    quint16 shortCut() const override { return m_shortCut; }

private:
    quint16 m_shortCut = 0;
};

#if defined(VORN_HAVE_XCB)

// Returns null when there is no application or Qt's platform is not X11, and createGlobalHotKey
// then falls through to the other kinds.
xcb_connection_t *x11Connection()
{
    if (auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

// A passive grab of the key on every root window. The grab reports the key to this client whichever
// window has the focus; lock keys (Caps Lock, Num Lock) are grabbed in every state so that they do not
// disable the key.
class X11HotKey : public GlobalHotKey, public QAbstractNativeEventFilter {
public:
    // Requires qApp to exist. createGlobalHotKey builds this object only after obtaining the
    // connection from qApp.
    explicit X11HotKey(xcb_connection_t *c) : m_conn(c) { qApp->installNativeEventFilter(this); }
    ~X11HotKey() override
    {
        clear();
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool setShortCut(quint16 shortCut) override
    {
        clear();
        // A keysym of 0 means the key has no X11 counterpart.
        const quint32 keySym = shortcut::x11KeySym(shortcut::virtualKey(shortCut));
        if (keySym == 0)
            return false;
        m_keycodes = keycodesOf(keySym);
        // Shift maps to Shift, Ctrl to Control, and Alt to Mod1.
        m_mods = 0;
        if (shortCut & shortcut::kShift)
            m_mods |= XCB_MOD_MASK_SHIFT;
        if (shortCut & shortcut::kCtrl)
            m_mods |= XCB_MOD_MASK_CONTROL;
        if (shortCut & shortcut::kAlt)
            m_mods |= XCB_MOD_MASK_1;
        if (m_keycodes.empty())
            return false;
        // Every grab is sent before any is checked, so the waits do not interleave with the
        // requests. Count: screens × key codes × 4 lock states, so one screen and one key code
        // make 4 grabs.
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_window_t root : roots())
            for (xcb_keycode_t code : m_keycodes)
                for (uint16_t lock : kLockStates)
                    cookies.push_back(xcb_grab_key_checked(m_conn, 0, root, m_mods | lock, code, XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC));
        bool granted = true;
        for (xcb_void_cookie_t cookie : cookies)
            if (xcb_generic_error_t *error = xcb_request_check(m_conn, cookie)) {
                granted = false; // BadAccess: another client holds the combination
                std::free(error);
            }
        // clear releases the grabs that did succeed. It still has m_keycodes and m_mods, which is
        // why those are set before grabbing.
        if (!granted) {
            clear();
            return false;
        }
        m_shortCut = shortCut;
        return true;
    }

    // Releases exactly the combinations setShortCut grabbed: the same modifiers with each lock
    // state.
    void clear() override
    {
        if (!m_keycodes.empty()) {
            for (xcb_window_t root : roots())
                for (xcb_keycode_t code : m_keycodes)
                    for (uint16_t lock : kLockStates)
                        xcb_ungrab_key(m_conn, code, root, m_mods | lock);
            xcb_flush(m_conn);
        }
        m_keycodes.clear();
        m_shortCut = 0;
        m_down = false;
    }

    quint16 shortCut() const override { return m_shortCut; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_keycodes.empty() || eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The top bit marks an event delivered through SendEvent. Masking it treats such events
        // like ordinary ones.
        const uint8_t type = event->response_type & 0x7F;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) == m_keycodes.end())
            return false;
        // A release is consumed only when it ends a press this object accepted.
        if (type == XCB_KEY_RELEASE) {
            if (!m_down)
                return false;
            m_down = false;
            m_releaseTime = key->time;
            return true;
        }
        // Caps Lock and Num Lock are outside this mask and so ignored. Mod4 is inside, so holding
        // it blocks a match. Example: Ctrl+Shift with Num Lock on has state Control|Shift|Mod2,
        // which masks to Control|Shift.
        constexpr uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
        if ((key->state & relevant) != m_mods)
            return false;
        // Auto-repeat sends the key again while it is held (after a release of the same time stamp
        // unless the server reports repeats as such): one press toggles once.
        const bool repeat = m_down || key->time == m_releaseTime;
        m_down = true;
        if (!repeat)
            QMetaObject::invokeMethod(this, &GlobalHotKey::activated, Qt::QueuedConnection);
        return true;
    }

private:
    // No lock, Caps Lock (Lock), Mod2, and both together.
    static constexpr uint16_t kLockStates[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

    std::vector<xcb_window_t> roots() const
    {
        std::vector<xcb_window_t> result;
        // Every screen has its own root window, and each one receives its own grab.
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_conn)); it.rem; xcb_screen_next(&it))
            result.push_back(it.data->root);
        return result;
    }

    std::vector<xcb_keycode_t> keycodesOf(quint32 keySym) const
    {
        std::vector<xcb_keycode_t> codes;
        const xcb_setup_t *setup = xcb_get_setup(m_conn);
        // The whole mapping from the lowest to the highest key code is fetched. It is a flat array
        // with perCode keysyms per key code, so index i belongs to key code min + i / perCode;
        // with perCode 7, index 30 is min + 4.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, uint8_t(count)), nullptr);
        if (!reply)
            return codes;
        const int perCode = reply->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
        for (int i = 0; perCode > 0 && i < length; ++i) {
            if (syms[i] != keySym)
                continue;
            const auto code = xcb_keycode_t(setup->min_keycode + i / perCode);
            // A keysym can appear in several columns of one key code, so each code is kept only
            // once.
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        }
        std::free(reply);
        return codes;
    }

    xcb_connection_t *m_conn;
    std::vector<xcb_keycode_t> m_keycodes;
    uint16_t m_mods = 0;
    quint16 m_shortCut = 0;
    bool m_down = false;
    xcb_timestamp_t m_releaseTime = 0;
};

#endif // VORN_HAVE_XCB

#if defined(Q_OS_WIN)

class WinHotKey : public GlobalHotKey, public QAbstractNativeEventFilter {
public:
    WinHotKey() { qApp->installNativeEventFilter(this); }
    ~WinHotKey() override
    {
        clear();
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool setShortCut(quint16 shortCut) override
    {
        clear();
        const int vk = shortcut::virtualKey(shortCut);
        if (vk == 0)
            return false;
        // The identifier comes from a global atom of a fresh GUID, as hot key identifiers of a program must
        // not collide with those of other programs.
        const std::wstring guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdWString();
        // A string atom lies in 0xC000..0xFFFF, so the identifier ends up in 0..0x3FFF.
        m_id = int(GlobalAddAtomW(guid.c_str())) - 0xC000;
        // MOD_NOREPEAT stops a held key from sending repeated WM_HOTKEY messages, so this class
        // needs no repeat handling.
        UINT mods = MOD_NOREPEAT;
        if (shortCut & shortcut::kShift)
            mods |= MOD_SHIFT;
        if (shortCut & shortcut::kCtrl)
            mods |= MOD_CONTROL;
        if (shortCut & shortcut::kAlt)
            mods |= MOD_ALT;
        // With no window, WM_HOTKEY is posted to the calling thread's queue, and the filter sees
        // it there.
        if (!RegisterHotKey(nullptr, m_id, mods, UINT(vk)))
            return false;
        m_registered = true;
        m_shortCut = shortCut;
        return true;
    }

    void clear() override
    {
        if (m_registered)
            UnregisterHotKey(nullptr, m_id);
        m_registered = false;
        m_shortCut = 0;
    }

    quint16 shortCut() const override { return m_shortCut; }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        auto *msg = static_cast<MSG *>(message);
        // Other hot keys, and messages that are not WM_HOTKEY, are passed on untouched.
        if (!m_registered || msg->message != WM_HOTKEY || int(msg->wParam) != m_id)
            return false;
        QMetaObject::invokeMethod(this, &GlobalHotKey::activated, Qt::QueuedConnection);
        return true;
    }

private:
    int m_id = 0;
    bool m_registered = false;
    quint16 m_shortCut = 0;
};

#endif // Q_OS_WIN

} // namespace

// X11 is tried first, then Windows. Any other platform, including Linux without an X11 connection,
// gets the inactive kind.
std::unique_ptr<GlobalHotKey> createGlobalHotKey()
{
#if defined(VORN_HAVE_XCB)
    if (xcb_connection_t *c = x11Connection())
        return std::make_unique<X11HotKey>(c);
#endif
#if defined(Q_OS_WIN)
    return std::make_unique<WinHotKey>();
#else
    return std::make_unique<InactiveHotKey>();
#endif
}

bool hideNativeWindow(QWidget *window)
{
#if defined(VORN_HAVE_XCB)
    xcb_connection_t *c = x11Connection();
    // Only a top-level window that already has a native window qualifies.
    if (!c || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto id = xcb_window_t(window->winId());
    xcb_unmap_window(c, id);
    // A client withdraws its window by unmapping it and telling the window manager (ICCCM 4.1.4).
    char buffer[32] = {};
    xcb_unmap_notify_event_t notice{};
    notice.response_type = XCB_UNMAP_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    notice.event = root;
    notice.window = id;
    std::memcpy(buffer, &notice, sizeof notice);
    // The window manager selects SubstructureRedirect on the root window, so sending the notice to
    // the root with these masks reaches it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, buffer);
    xcb_flush(c);
    return true;
#elif defined(Q_OS_WIN)
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    // SW_HIDE hides the window without activating another one.
    ShowWindow(reinterpret_cast<HWND>(window->winId()), SW_HIDE);
    return true;
#else
    (void)window;
    return false;
#endif
}

void showNativeWindow(QWidget *window)
{
#if defined(VORN_HAVE_XCB)
    // Maps the window directly. No window-manager notice is sent here, unlike when hiding.
    if (xcb_connection_t *c = x11Connection(); c && window) {
        xcb_map_window(c, xcb_window_t(window->winId()));
        xcb_flush(c);
    }
#elif defined(Q_OS_WIN)
    if (window)
        ShowWindow(reinterpret_cast<HWND>(window->winId()), SW_SHOW);
#else
    (void)window;
#endif
}

} // namespace vorn
