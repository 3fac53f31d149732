#include "PageKeys.h"

#include <QHash>

namespace PageKeys {

QColor penColour(int key)
{
    static const QHash<int, QColor> colours = {
        {Qt::Key_0, QColor(QStringLiteral("Pink"))},   {Qt::Key_1, QColor(QStringLiteral("red"))},
        {Qt::Key_2, QColor(0xaa, 0x00, 0xff)},          {Qt::Key_3, QColor(QStringLiteral("green"))},
        {Qt::Key_4, QColor(QStringLiteral("blue"))},   {Qt::Key_5, QColor(QStringLiteral("yellow"))},
        {Qt::Key_6, QColor(QStringLiteral("Purple"))}, {Qt::Key_7, QColor(QStringLiteral("darkCyan"))},
        {Qt::Key_8, QColor(0xff, 0xaa, 0x00)},          {Qt::Key_9, QColor(QStringLiteral("black"))},
    };
    return colours.value(key);
}

QString penType(int key)
{
    static const QHash<int, QString> types = {
        {Qt::Key_Period, QStringLiteral("arrowLine")}, {Qt::Key_A, QStringLiteral("lineArrow")},
        {Qt::Key_B, QStringLiteral("lighter")},        {Qt::Key_C, QStringLiteral("coordinate")},
        {Qt::Key_D, QStringLiteral("polygon")},        {Qt::Key_G, QStringLiteral("trajectory")},
        {Qt::Key_J, QStringLiteral("roundrect")},      {Qt::Key_L, QStringLiteral("lozenge")},
        {Qt::Key_P, QStringLiteral("parallelogram")},  {Qt::Key_Q, QStringLiteral("penPath")},
        {Qt::Key_S, QStringLiteral("triangle")},       {Qt::Key_T, QStringLiteral("text")},
        {Qt::Key_W, QStringLiteral("pentagram")},      {Qt::Key_X, QStringLiteral("dashline")},
        {Qt::Key_Y, QStringLiteral("ellipse")},        {Qt::Key_Z, QStringLiteral("line")},
    };
    return types.value(key);
}

} // namespace PageKeys
