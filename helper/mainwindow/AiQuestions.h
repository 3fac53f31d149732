#pragma once

#include <QObject>
#include <QString>

class LumoLumoAI;
class QPoint;
class QWidget;

// Keeps the AI question window for the main window: built when first
// wanted (it loads the TLS library; most lessons never ask), and shown with a question copied anywhere or empty for the teacher to
// type. The window is a normal window the teacher can move and close;
// while it is on the screen the full-screen window is kept beneath it, so
// that it shows above the drawings with or without a window manager.
class AiQuestions : public QObject
{
    Q_OBJECT

public:
    explicit AiQuestions(QWidget *fullScreenWindow, QObject *parent = nullptr);
    ~AiQuestions() override;

    // The window, made on the first call.
    LumoLumoAI *window();

public slots:
    // Asks `question` at once and shows the window at `pos`.
    void askAt(const QString &question, const QPoint &pos);
    // Shows the window with an empty question and gives it the keyboard.
    void openEmpty();
    void hide();

private:
    void showAbove();

    QWidget *m_fullScreen;
    LumoLumoAI *m_window = nullptr;
};
