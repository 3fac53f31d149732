/*
 * Checks the one push button of a menu that stands for the current tool, and gives a menu the
 * keyboard only while this program already has a focused window.
 */
#include "MenuButtons.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>

bool markMenuButton(QWidget *menu, const QString &name)
{
    QString buttonName = name;
    if (name == QLatin1String("ruberBtn"))
        buttonName = QStringLiteral("clearBtn");
    else if (name == QLatin1String("mouseBtnOne") || name == QLatin1String("mouseBtnTwo"))
        buttonName = QStringLiteral("mouseBtn");

    bool matched = false;
    // Every push button below the menu, an open picker's included.
    const QList<QPushButton *> buttons = menu->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        const bool isTarget = button->objectName() == buttonName;
        // Every button is set explicitly, so one checked before is cleared even when no name
        // matches.
        button->setChecked(isTarget);
        matched = matched || isTarget;
    }
    return matched;
}

void activateWithinProgram(QWidget *menu)
{
    // focusWindow is null while another program holds the focus, and the menu is then left
    // inactive.
    if (QGuiApplication::focusWindow())
        menu->activateWindow();
}
