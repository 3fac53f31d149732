#pragma once

// Xlib for a test that also reads the screen through the kit: Xlib names a
// type `Screen`, as the kit names its reading of the screen
// (ScreenPixels.h), so Xlib's type is called XlibScreen here. Include this
// before anything else that brings in Xlib; Xlib's macros (None, Bool,
// Status...) still clash with Qt names, so after the Qt headers.
#define Screen XlibScreen
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#undef Screen
