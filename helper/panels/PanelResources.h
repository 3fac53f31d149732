#pragma once

#include <QString>

// Registers the icons of the menus and pickers (":/res/style", ":/res/pentype",
// ":/res/loadImage", ":/res/kvx"). The library is static, so its resources
// are registered on first use rather than by a static initialiser the
// linker might drop. Safe to call any number of times.
void initPanelResources();

// The look of the push buttons of the horizontal and vertical menus.
QString menuButtonStyleSheet();

// A colour swatch's push button: its own style sheet (a background colour)
// with a plain border. A background colour alone leaves the button to the
// platform's style, which paints its own shaded bevel over the colour (red
// shows as a pale pink) unless a parent's style sheet happens to give the
// button a border.
QString swatchStyleSheet(const QString &background);
