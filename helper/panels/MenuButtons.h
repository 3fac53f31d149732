#pragma once

#include <QString>

class QWidget;

// Marks the push button of `menu` that a button name stands for and unmarks
// every other one ("ruberBtn" stands for clearBtn, "mouseBtnOne" and
// "mouseBtnTwo" for mouseBtn). False when no button matches the name.
bool markMenuButton(QWidget *menu, const QString &name);

// Gives the menu the keyboard, but only from a window of this program: in
// mouse mode another program keeps it while the pointer crosses a menu.
void activateWithinProgram(QWidget *menu);
