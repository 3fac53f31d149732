#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// Windows of ours taken off the screen for a moment, unbeknown to the
// toolkit, and put back as they stood: nothing of the program hears of a
// hide or a show (a dialog's event loop goes on, a magnifier stays on, the
// keyboard is not handed elsewhere). A window the window manager frames
// is withdrawn and framed anew, with the states it had.
class WindowsAside
{
public:
    // The windows among `candidates` that are on the screen above `over`,
    // the lowest first; none where `over` is not on the screen.
    static QList<unsigned long> shownAbove(unsigned long over, const QList<unsigned long> &candidates);

    // Unmaps them; they are remembered until comeBack().
    void stepAside(const QList<unsigned long> &windows);
    // Maps them again, the lowest first, so that each is back above the
    // windows it stood above; the one that had the keyboard has it again.
    void comeBack();
    bool isEmpty() const { return m_aside.isEmpty(); }

private:
    struct Aside
    {
        unsigned long window;
        // _NET_WM_STATE as the window manager kept it, which it removes
        // from a window it withdraws.
        QVector<quint32> states;
    };
    QList<Aside> m_aside;
    // The one of them that had the keyboard.
    unsigned long m_focused = 0;
};
