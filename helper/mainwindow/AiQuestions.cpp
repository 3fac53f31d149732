#include "AiQuestions.h"

#include "LumoLumoAI.h"
#include "WindowStacking.h"

#include <QPoint>
#include <QWidget>

AiQuestions::AiQuestions(QWidget *fullScreenWindow, QObject *parent)
    : QObject(parent)
    , m_window(new LumoLumoAI)
{
    m_window->hide();
    connect(m_window, &LumoLumoAI::closeLumoAI, this, &AiQuestions::hide);
    // The full-screen window bypasses the window manager, which can only
    // stack its own windows below it.
    if (fullScreenWindow)
        new StackUnder(fullScreenWindow, m_window);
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
