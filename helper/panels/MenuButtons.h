#pragma once

#include <QString>

class QWidget;

// Marks the push button of `menu` that a button name stands for and unmarks
// every other one ("ruberBtn" stands for clearBtn, "mouseBtnOne" and
// "mouseBtnTwo" for mouseBtn). False when no button matches the name.
bool markMenuButton(QWidget *menu, const QString &name);
