#pragma once

#include <QObject>

// A window that bypasses the window manager is never given the keyboard by
// it, and Qt does not activate such a window on a click either. Installed on
// the widgets that take typing, this activates their window on a press, so a
// click on them is enough to type into them.
class ClickFocus : public QObject
{
    Q_OBJECT

public:
    explicit ClickFocus(QObject *parent = nullptr);

    // Installs the filter on the widget and on its child widgets (a spin
    // box's line edit gets the presses).
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
