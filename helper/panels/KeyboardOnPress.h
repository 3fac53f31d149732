#pragma once

#include <QObject>

class QWidget;

// A window that bypasses the window manager gets the keyboard only when it
// asks for it. This asks whenever the user presses the window or any of its
// controls (a control added later included), and only from a window of this
// program: a press on a panel while another program holds the keyboard
// still hands it over, as a click on a managed window would.
class KeyboardOnPress : public QObject
{
    Q_OBJECT

public:
    // Owned by `window`.
    explicit KeyboardOnPress(QWidget *window);

    // Gives the window the keyboard unless it has it already.
    static void take(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QWidget *m_window;
};
