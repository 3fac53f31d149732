/*
 * Hides and shows the pointer with XFixes on the application's root window; off X11 or without
 * XFixes 4 both calls do nothing, and a hide that did nothing leaves the flag false, so a later
 * show sends nothing.
 */
#include "SystemCursor.h"

#include <QGuiApplication>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// The display, once XFixes 4 (which hides cursors) is known to be there.
Display *fixesDisplay()
{
    if (!qApp || !QX11Info::isPlatformX11())
        return nullptr;
    Display *display = QX11Info::display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase))
        return nullptr;
    // The version this client supports goes in; the server's comes back in the same variables.
    int major = 4;
    int minor = 0;
    if (!XFixesQueryVersion(display, &major, &minor) || major < 4)
        return nullptr;
    return display;
}

} // namespace

SystemCursor::SystemCursor(QObject *parent)
    : QObject(parent)
{
}

SystemCursor::~SystemCursor()
{
    show();
}

void SystemCursor::hide()
{
    if (m_hidden)
        return;
    Display *display = fixesDisplay();
    if (!display)
        return;
    XFixesHideCursor(display, QX11Info::appRootWindow());
    XFlush(display);
    m_hidden = true;
}

void SystemCursor::show()
{
    if (!m_hidden)
        return;
    // Cleared before the display check, so the flag ends false even when no show can be sent.
    m_hidden = false;
    Display *display = fixesDisplay();
    if (!display)
        return;
    XFixesShowCursor(display, QX11Info::appRootWindow());
    XFlush(display);
}
