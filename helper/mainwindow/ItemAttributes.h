#pragma once

#include <QColor>

// The attributes of the shape selected last, as the page reports them: the
// attribute panel opens with them and a new text takes its size and colour
// from them.
struct ItemAttributes
{
    int size = 5;
    int alpha = 255;
    // 0 solid, 1 dashed, 2 dash-dot.
    int border = 0;
    QColor color = Qt::red;
    bool hollow = true;
};
