#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

// The modal dialogs the floating menus open, above every window and with
// the keyboard (ModalOnTop). Closing a dialog never ends the program.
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
