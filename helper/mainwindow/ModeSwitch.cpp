#include "ModeSwitch.h"

#include "DesktopBackdrop.h"
#include "DrawScene.h"
#include "InputShape.h"
#include "KeyboardFocus.h"
#include "WindowStacking.h"

#include <QApplication>
#include <QGraphicsView>
#include <QWidget>

ModeSwitch::ModeSwitch(QWidget *window, QGraphicsView *view, PageStacking *stacking)
    : QObject(window)
    , m_window(window)
    , m_view(view)
    , m_stacking(stacking)
    , m_backdrop(new DesktopBackdrop(window))
{
    connect(m_backdrop, &DesktopBackdrop::changed, this, &ModeSwitch::backdropChanged);
}

const QPixmap &ModeSwitch::backdrop() const
{
    return m_backdrop->picture();
}

void ModeSwitch::enterMouseMode(DrawScene *page)
{
    m_drawing = false;
    // Alpha 0: the desktop below the drawings takes the clicks.
    if (page)
        page->setBackgroundBrush(QBrush(QColor(255, 255, 255, 0)));
    m_shownBefore = true;
    showWindow();
    emit windowShown();
    InputShape::setTransparentForInput(m_window, true);
    m_backdrop->beginMouseMode(m_view);
    KeyboardFocus::followPointerIfOurs();
}

void ModeSwitch::enterDrawingMode(DrawScene *page)
{
    m_drawing = true;
    page->setBackgroundBrush(QBrush(page->sceneColor()));
    m_backdrop->beginDrawing(page->isTransparent());
    InputShape::setTransparentForInput(m_window, false);
    m_view->setScene(page);
    const bool firstShowing = !m_shownBefore;
    // Asked before the map: nothing may come between it and the focus.
    const bool noWindowManager = firstShowing && !WindowStacking::hasWindowManager();
    m_shownBefore = true;
    showWindow();
    // Qt hands the keyboard to a window just mapped only once the server has
    // told it so; a key typed meanwhile, with the menu already seen above
    // the page, would go to whatever held the keyboard before the program
    // started. The page takes it now, before anything shows above it.
    if (firstShowing)
        KeyboardFocus::focusJustMapped(m_window->winId(), noWindowManager);
    // A window manager raises a window it is asked to activate, over the
    // menus kept above it, where they would miss the next click: once the
    // page is mapped it is given the keyboard as a click would give it,
    // unless a dialog above it has it.
    if (firstShowing || !WindowStacking::hasWindowManager())
        m_window->activateWindow();
    else if (!QApplication::activeModalWidget())
        KeyboardFocus::focusWindow(m_window->winId());
    // Our windows that stepped aside for the desktop's picture, above the
    // page shown again.
    m_backdrop->comeBack();
    emit windowShown();
    // Hidden a moment for the desktop's picture, the window lost Qt's active
    // window while the X server's keyboard stayed on it or came straight
    // back: no change of focus follows to give the page its keys again.
    if (QGuiApplication::focusWindow() == m_window->windowHandle() && QApplication::activeWindow() != m_window)
        QApplication::setActiveWindow(m_window);
}

void ModeSwitch::showWindow()
{
    m_stacking->showPage();
}

void ModeSwitch::showBoard(const DrawScene *page)
{
    const bool shown = m_window->isVisible();
    m_backdrop->beginDrawing(page->isTransparent());
    // The desktop's picture is taken with the window off the screen: it
    // comes back, or helper would be gone until the next mode switch.
    if (shown && !m_window->isVisible())
        showWindow();
    m_backdrop->comeBack();
    if (shown)
        emit windowShown();
}
