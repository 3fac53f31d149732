#pragma once

#include <QString>

// Registers the icons of the menus and pickers (":/res/style", ":/res/pentype",
// ":/res/loadImage", ":/res/kvx"). The library is static, so its resources
// are registered on first use rather than by a static initialiser the
// linker might drop. Safe to call any number of times.
void initPanelResources();

// The look of the push buttons of the horizontal and vertical menus.
QString menuButtonStyleSheet();
