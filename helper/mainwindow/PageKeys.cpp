/*
 * Maps single key codes to pen choices: digit keys look up a fixed colour table, and any other key
 * is handed to PenTypes for a pen type.
 */
#include "PageKeys.h"

#include <QHash>

#include "PenTypes.h"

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
    // QHash::value gives a default-constructed, invalid QColor for a key not in the table, such as
    // a letter key.
    return colours.value(key);
}

QString penType(int key)
{
    return PenTypes::ofKey(key);
}

} // namespace PageKeys
