#include "AiQuestions.h"

#include "LumoLumoAI.h"

#include <QPoint>
#include <QWidget>
#include <QWindow>

AiQuestions::AiQuestions(QWidget *fullScreenWindow, QObject *parent)
    : QObject(parent)
    , m_fullScreen(fullScreenWindow)
{
}

LumoLumoAI *AiQuestions::window()
{
    if (m_window)
        return m_window;
    m_window = new LumoLumoAI;
    m_window->hide();
    connect(m_window, &LumoLumoAI::closeLumoAI, this, &AiQuestions::hide);
    // A window without a parent, transient for the full-screen window: a
    // window manager keeps it above that window, which stays above other
    // programs' windows.
    if (m_fullScreen) {
        m_window->winId();
        m_fullScreen->winId();
        m_window->windowHandle()->setTransientParent(m_fullScreen->windowHandle());
    }
    return m_window;
}

AiQuestions::~AiQuestions()
{
    delete m_window;
}

void AiQuestions::askAt(const QString &question, const QPoint &pos)
{
    LumoLumoAI *ai = window();
    ai->hide();
    ai->askQuestion(question, true);
    ai->move(pos);
    showAbove();
}

void AiQuestions::openEmpty()
{
    window()->askQuestion(QString(), false);
    showAbove();
    m_window->activateWindow();
}

void AiQuestions::hide()
{
    if (m_window)
        m_window->hide();
}

void AiQuestions::showAbove()
{
    m_window->show();
    m_window->raise();
}
