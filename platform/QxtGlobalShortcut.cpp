#include "QxtGlobalShortcut.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QVector>
#include <QX11Info>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

struct KeyGrab
{
    xcb_keycode_t code;
    uint16_t mods;
};

constexpr uint16_t relevantMods = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

xcb_connection_t *x11Connection()
{
    if (!qApp || !QX11Info::isPlatformX11())
        return nullptr;
    return QX11Info::connection();
}

uint16_t x11Modifiers(Qt::KeyboardModifiers mods)
{
    uint16_t m = 0;
    if (mods & Qt::ShiftModifier)
        m |= XCB_MOD_MASK_SHIFT;
    if (mods & Qt::ControlModifier)
        m |= XCB_MOD_MASK_CONTROL;
    if (mods & Qt::AltModifier)
        m |= XCB_MOD_MASK_1;
    if (mods & Qt::MetaModifier)
        m |= XCB_MOD_MASK_4;
    return m;
}

// The key symbols a Qt key stands for. "Enter" means both Enter keys.
QVector<xcb_keysym_t> keySymbols(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return {xcb_keysym_t(XK_F1 + (key - Qt::Key_F1))};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return {xcb_keysym_t(XK_a + (key - Qt::Key_A))};
    if (key >= 0x20 && key <= 0xff)
        return {xcb_keysym_t(key)}; // Latin-1 keys share their codes with X
    switch (key) {
    case Qt::Key_Enter: return {XK_Return, XK_KP_Enter};
    case Qt::Key_Return: return {XK_Return};
    case Qt::Key_Escape: return {XK_Escape};
    case Qt::Key_Tab: return {XK_Tab};
    case Qt::Key_Backtab: return {XK_ISO_Left_Tab};
    case Qt::Key_Backspace: return {XK_BackSpace};
    case Qt::Key_Insert: return {XK_Insert};
    case Qt::Key_Delete: return {XK_Delete};
    case Qt::Key_Pause: return {XK_Pause};
    case Qt::Key_Print: return {XK_Print};
    case Qt::Key_Home: return {XK_Home};
    case Qt::Key_End: return {XK_End};
    case Qt::Key_Left: return {XK_Left};
    case Qt::Key_Up: return {XK_Up};
    case Qt::Key_Right: return {XK_Right};
    case Qt::Key_Down: return {XK_Down};
    case Qt::Key_PageUp: return {XK_Prior};
    case Qt::Key_PageDown: return {XK_Next};
    case Qt::Key_Menu: return {XK_Menu};
    default: return {};
    }
}

// NumLock's modifier bit differs between keyboard maps; read it from the
// server's modifier map.
uint16_t numLockMask(xcb_connection_t *c, xcb_key_symbols_t *syms)
{
    xcb_keycode_t *numCodes = xcb_key_symbols_get_keycode(syms, XK_Num_Lock);
    if (!numCodes)
        return 0;
    uint16_t mask = 0;
    xcb_get_modifier_mapping_reply_t *map =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (map) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
        const int perMod = map->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && !mask; ++mod) {
            for (int i = 0; i < perMod && !mask; ++i) {
                const xcb_keycode_t code = codes[mod * perMod + i];
                for (const xcb_keycode_t *n = numCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code) {
                        mask = uint16_t(1u << mod);
                        break;
                    }
                }
            }
        }
        free(map);
    }
    free(numCodes);
    return mask;
}

quint32 grabKey(const KeyGrab &g)
{
    return (quint32(g.code) << 16) | g.mods;
}

// The server keeps one grab per key for the whole client, so shortcuts of
// this process that share a key share its grab: it is released only when
// the last of them lets go.
QHash<quint32, int> &grabCounts()
{
    static QHash<quint32, int> counts;
    return counts;
}

} // namespace

namespace {

// The keyboard as the server maps it now: which key codes give a symbol,
// and NumLock's modifier bit. Read once for any number of grabs.
class KeyboardMap
{
public:
    explicit KeyboardMap(xcb_connection_t *c)
        : syms(xcb_key_symbols_alloc(c))
        , numLock(syms ? numLockMask(c, syms) : 0)
    {
    }
    ~KeyboardMap()
    {
        if (syms)
            xcb_key_symbols_free(syms);
    }
    KeyboardMap(const KeyboardMap &) = delete;
    KeyboardMap &operator=(const KeyboardMap &) = delete;

    xcb_key_symbols_t *syms;
    uint16_t numLock;
};

} // namespace

class QxtGlobalShortcutPrivate : public QAbstractNativeEventFilter
{
public:
    // The filter stays installed for the object's life: installing or
    // removing filters while X events are being filtered would reorder them.
    explicit QxtGlobalShortcutPrivate(QxtGlobalShortcut *owner) : q(owner)
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installNativeEventFilter(this);
    }
    ~QxtGlobalShortcutPrivate() override
    {
        release();
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool grab();
    // Grabs the keys of all of them with one round trip to the server;
    // false for each whose key could not be grabbed.
    static QVector<bool> grabAll(const QVector<QxtGlobalShortcutPrivate *> &shortcuts);
    void release();
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    QxtGlobalShortcut *q;
    QKeySequence key;
    bool enabled = true;
    uint16_t lockMask = 0;
    QVector<KeyGrab> grabs;

private:
    // Sends the grabs of the key, unanswered yet; false when the key cannot
    // be grabbed at all.
    bool sendGrabs(xcb_connection_t *c, const KeyboardMap &map, QVector<xcb_void_cookie_t> &cookies);
};

bool QxtGlobalShortcutPrivate::sendGrabs(xcb_connection_t *c, const KeyboardMap &map,
                                         QVector<xcb_void_cookie_t> &cookies)
{
    release();
    if (key.isEmpty() || !map.syms)
        return false;
    const int combined = key[0];
    const QVector<xcb_keysym_t> symbols = keySymbols(combined & ~int(Qt::KeyboardModifierMask));
    if (symbols.isEmpty())
        return false;
    const uint16_t mods =
        x11Modifiers(Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask)));

    const uint16_t numLock = map.numLock;
    lockMask = XCB_MOD_MASK_LOCK | numLock;
    QVector<KeyGrab> wanted;
    for (xcb_keysym_t sym : symbols) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(map.syms, sym);
        for (xcb_keycode_t *k = codes; k && *k != XCB_NO_SYMBOL; ++k) {
            // The shortcut must fire whatever the state of CapsLock and NumLock.
            for (uint16_t lock : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), numLock,
                                  uint16_t(XCB_MOD_MASK_LOCK | numLock)}) {
                const KeyGrab g{*k, uint16_t(mods | lock)};
                bool seen = false;
                for (const KeyGrab &w : wanted)
                    seen = seen || (w.code == g.code && w.mods == g.mods);
                if (!seen)
                    wanted.append(g);
            }
        }
        free(codes);
    }
    if (wanted.isEmpty())
        return false;

    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    for (const KeyGrab &g : wanted) {
        if (grabCounts().value(grabKey(g)) > 0)
            continue;
        // owner_events off: the key is reported on the root window even while
        // one of our own windows has the focus, and so is told apart from
        // ordinary typing. Checked, so that a BadAccess comes back to us and
        // stays out of Qt's error log.
        cookies.append(xcb_grab_key_checked(c, 0, root, g.mods, g.code, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
    }
    grabs = wanted;
    for (const KeyGrab &g : wanted)
        ++grabCounts()[grabKey(g)];
    return true;
}

bool QxtGlobalShortcutPrivate::grab()
{
    return grabAll({this}).constFirst();
}

QVector<bool> QxtGlobalShortcutPrivate::grabAll(const QVector<QxtGlobalShortcutPrivate *> &shortcuts)
{
    QVector<bool> ok(shortcuts.size(), false);
    xcb_connection_t *c = x11Connection();
    if (!c) {
        for (QxtGlobalShortcutPrivate *d : shortcuts)
            d->release();
        return ok;
    }
    const KeyboardMap map(c);
    QVector<QVector<xcb_void_cookie_t>> cookies(shortcuts.size());
    for (int i = 0; i < shortcuts.size(); ++i)
        ok[i] = shortcuts[i]->sendGrabs(c, map, cookies[i]);
    // The first check waits for the server's answer to all the grabs at
    // once; the errors of the others have come with it.
    QSet<quint32> refused;
    for (int i = 0; i < shortcuts.size(); ++i) {
        for (const xcb_void_cookie_t &cookie : qAsConst(cookies[i])) {
            if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
                ok[i] = false;
                free(error);
            }
        }
        if (!ok[i]) {
            for (const KeyGrab &g : qAsConst(shortcuts[i]->grabs))
                refused.insert(grabKey(g));
        }
    }
    // A key refused to one of them is not held for another that shares it.
    for (int i = 0; i < shortcuts.size(); ++i) {
        for (const KeyGrab &g : qAsConst(shortcuts[i]->grabs))
            ok[i] = ok[i] && !refused.contains(grabKey(g));
    }
    for (int i = 0; i < shortcuts.size(); ++i) {
        if (!ok[i])
            shortcuts[i]->release();
    }
    return ok;
}

void QxtGlobalShortcutPrivate::release()
{
    if (grabs.isEmpty())
        return;
    xcb_connection_t *c = x11Connection();
    const xcb_window_t root = c ? xcb_window_t(QX11Info::appRootWindow()) : 0;
    for (const KeyGrab &g : qAsConst(grabs)) {
        const quint32 id = grabKey(g);
        if (--grabCounts()[id] > 0)
            continue;
        grabCounts().remove(id);
        if (c)
            xcb_ungrab_key(c, g.code, root, g.mods);
    }
    if (c)
        xcb_flush(c);
    grabs.clear();
}

bool QxtGlobalShortcutPrivate::nativeEventFilter(const QByteArray &eventType, void *message,
                                                 long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
        // Key codes and modifier bits may have moved: grab the key anew.
        if (mapping->request != XCB_MAPPING_POINTER && enabled && !key.isEmpty())
            grab();
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (press->event != xcb_window_t(QX11Info::appRootWindow()))
        return false;
    const uint16_t state = press->state & relevantMods & ~lockMask;
    for (const KeyGrab &g : qAsConst(grabs)) {
        if (g.code == press->detail && (g.mods & ~lockMask) == state) {
            // Not consumed, so that every shortcut on this key sees it. The
            // receiver may delete this shortcut: touch nothing after.
            emit q->activated();
            return false;
        }
    }
    return false;
}

QxtGlobalShortcut::QxtGlobalShortcut(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<QxtGlobalShortcutPrivate>(this))
{
}

QxtGlobalShortcut::QxtGlobalShortcut(const QKeySequence &shortcut, QObject *parent)
    : QxtGlobalShortcut(parent)
{
    setShortcut(shortcut);
}

QxtGlobalShortcut::~QxtGlobalShortcut() = default;

bool QxtGlobalShortcut::setShortcut(const QKeySequence &shortcut)
{
    d->release();
    d->key = shortcut;
    if (!d->enabled)
        return !shortcut.isEmpty() && !keySymbols(shortcut[0] & ~int(Qt::KeyboardModifierMask)).isEmpty();
    return d->grab();
}

QVector<bool> QxtGlobalShortcut::setShortcuts(const QVector<QxtGlobalShortcut *> &shortcuts,
                                              const QVector<QKeySequence> &sequences)
{
    Q_ASSERT(shortcuts.size() == sequences.size());
    QVector<bool> ok(shortcuts.size(), false);
    QVector<QxtGlobalShortcutPrivate *> toGrab;
    QVector<int> at;
    for (int i = 0; i < shortcuts.size(); ++i) {
        QxtGlobalShortcutPrivate *d = shortcuts[i]->d.get();
        d->release();
        d->key = sequences[i];
        if (d->enabled) {
            toGrab << d;
            at << i;
        } else {
            ok[i] = !sequences[i].isEmpty()
                && !keySymbols(sequences[i][0] & ~int(Qt::KeyboardModifierMask)).isEmpty();
        }
    }
    const QVector<bool> grabbed = QxtGlobalShortcutPrivate::grabAll(toGrab);
    for (int j = 0; j < at.size(); ++j)
        ok[at[j]] = grabbed[j];
    return ok;
}

void QxtGlobalShortcut::setEnabled(const QVector<QxtGlobalShortcut *> &shortcuts, bool enabled)
{
    QVector<QxtGlobalShortcutPrivate *> toGrab;
    for (QxtGlobalShortcut *shortcut : shortcuts) {
        QxtGlobalShortcutPrivate *d = shortcut->d.get();
        if (d->enabled == enabled)
            continue;
        d->enabled = enabled;
        if (enabled)
            toGrab << d;
        else
            d->release();
    }
    QxtGlobalShortcutPrivate::grabAll(toGrab);
}

QKeySequence QxtGlobalShortcut::shortcut() const
{
    return d->key;
}

bool QxtGlobalShortcut::isEnabled() const
{
    return d->enabled;
}

bool QxtGlobalShortcut::isActive() const
{
    return !d->grabs.isEmpty();
}

void QxtGlobalShortcut::setEnabled(bool enabled)
{
    if (enabled == d->enabled)
        return;
    d->enabled = enabled;
    if (enabled)
        d->grab();
    else
        d->release();
}

void QxtGlobalShortcut::setDisabled(bool disabled)
{
    setEnabled(!disabled);
}
