#pragma once

#include <QColor>
#include <QString>

// The single keys that choose a pen on the page: a digit picks a colour,
// a letter (and ".") a pen type.
namespace PageKeys {

// The colour of a digit key (Qt::Key_0 to Qt::Key_9); invalid otherwise.
QColor penColour(int key);
// The pen type of a letter key or "." (its row in PenTypes); empty for
// any other key.
QString penType(int key);

} // namespace PageKeys
