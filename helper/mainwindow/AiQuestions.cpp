#include "AiQuestions.h"

#include "LumoLumoAI.h"

#include <QPoint>
#include <QWidget>
#include <QWindow>

AiQuestions::AiQuestions(QWidget *fullScreenWindow, QObject *parent)
    : QObject(parent)
    , m_window(new LumoLumoAI)
{
    m_window->hide();
    connect(m_window, &LumoLumoAI::closeLumoAI, this, &AiQuestions::hide);
    // A window without a parent, transient for the full-screen window: a
    // window manager keeps it above that window, which stays above other
    // programs' windows.
    if (fullScreenWindow) {
        m_window->winId();
        fullScreenWindow->winId();
        m_window->windowHandle()->setTransientParent(fullScreenWindow->windowHandle());
    }
}

AiQuestions::~AiQuestions()
{
    delete m_window;
}

void AiQuestions::askAt(const QString &question, const QPoint &pos)
{
    m_window->hide();
    m_window->askQuestion(question, true);
    m_window->move(pos);
    showAbove();
}

void AiQuestions::openEmpty()
{
    m_window->askQuestion(QString(), false);
    showAbove();
    m_window->activateWindow();
}

void AiQuestions::hide()
{
    m_window->hide();
}

void AiQuestions::showAbove()
{
    m_window->show();
    m_window->raise();
}
