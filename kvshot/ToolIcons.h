#pragma once

#include <QIcon>
#include <QString>

// The program's icons, drawn here rather than loaded from files. Names:
// move pen rect ellipse arrow label mosaic eraser text palette undo redo
// nail ocr longshot save copy setting close logo freeShot hide exit.
QIcon toolIcon(const QString &name);
