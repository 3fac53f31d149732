#pragma once

#include <Qt>

// The border numbers of the item attribute panel and the edit handlers:
// 0 a solid line, 1 a dashed line, 2 a dash-dot line.
namespace BorderStyle {

// The pen style of a border number; any other number gives `other`.
inline Qt::PenStyle penStyle(int border, Qt::PenStyle other)
{
    switch (border) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DashDotLine;
    default: return other;
    }
}

// The border number of a pen style; any other style gives `other`.
inline int number(Qt::PenStyle style, int other)
{
    switch (style) {
    case Qt::SolidLine: return 0;
    case Qt::DashLine: return 1;
    case Qt::DashDotLine: return 2;
    default: return other;
    }
}

}
