#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

// The modal dialogs the floating menus open. The menus are stay-on-top
// windows that bypass the window manager, so each dialog does the same, is
// raised above them and given the keyboard once it is shown. Closing a
// dialog never ends the program.
namespace PanelDialogs {

// The colour picked, or an invalid colour when the dialog was cancelled.
QColor askPenColor(QWidget *parent);

// The same with the colour shown first and the title given.
QColor askColor(QWidget *parent, const QColor &initial, const QString &title);

// The non-empty paths of the pictures picked, in the dialog's order;
// empty when the dialog was cancelled.
QStringList askImageFiles(QWidget *parent);

// The path of one picture picked; empty when the dialog was cancelled.
QString askImageFile(QWidget *parent);

} // namespace PanelDialogs
