#pragma once

// Hot keys pressed the way a teacher presses them (xdotool through the X
// server while another window has the keyboard), another X client that
// holds keys, and the modal windows the keys open, answered as they come.

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "ScreenPixels.h"
#include "XClip.h"
#include "XDoTool.h"

#include <functional>
#include <memory>

namespace HotKeyKit {

using Screen::near;

// A window of another program's kind that holds the keyboard while the
// keys are pressed; what it receives shows a key that leaked.
class FocusWindow : public QLineEdit
{
public:
    FocusWindow()
    {
        setWindowTitle(QStringLiteral("other program"));
        setGeometry(20, 20, 200, 30);
    }
    // Takes the keyboard, as a click on another program would.
    bool takeKeyboard()
    {
        if (!isVisible())
            show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        return QTest::qWaitFor(
            [this] {
                if (!isActiveWindow())
                    XDoTool::exec({"windowfocus", QString::number(winId())});
                return isActiveWindow();
            },
            10000);
    }
};

// Presses a key combination while the focus window holds the keyboard.
inline bool press(FocusWindow *focus, const QString &keys)
{
    return focus->takeKeyboard() && XDoTool::exec({"key", "--clearmodifiers", keys});
}

// The native window shown now.
inline quint32 xid(const QWidget *widget)
{
    return quint32(widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId());
}

// Types a text in place of what the field holding the keyboard shows,
// then Return.
inline bool typeAndReturn(const QString &text)
{
    return XDoTool::key("ctrl+a") && XDoTool::type(text, 10) && XDoTool::key("Return");
}

// Every modal window of this process that comes up is recorded (its
// window title and object name) and answered, by default with Escape
// through the X server once it holds the keyboard.
class ModalWatch : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit ModalWatch(Answer answer = {}) : m_answer(std::move(answer))
    {
        m_timer.setInterval(30);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatch::look);
        m_timer.start();
    }

    QStringList titles;
    QStringList names;
    // The text of each message box.
    QStringList texts;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered || !modal->isVisible() || !modal->isActiveWindow())
            return;
        m_answered = modal;
        titles << modal->windowTitle();
        names << modal->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            texts << box->text();
        if (m_answer)
            m_answer(modal);
        else
            XDoTool::key("Escape");
    }

    Answer m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_answered;
};

// Another X client: the test program started with --hold, holding keys
// until it is killed. It says which keys it got and which keys it was
// pressed with.
class Holder
{
public:
    // Starts it and waits until it has tried every key.
    bool start(const QStringList &sequences)
    {
        m_process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--hold")} + sequences);
        if (!m_process.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([this] { return read().contains(QStringLiteral("ready")); }, 15000);
    }

    ~Holder()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QStringList held() { return linesStartingWith(QStringLiteral("held ")); }
    QStringList refused() { return linesStartingWith(QStringLiteral("refused ")); }
    QStringList fired() { return linesStartingWith(QStringLiteral("fired ")); }

    const QStringList &read()
    {
        m_lines += QString::fromUtf8(m_process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return m_lines;
    }

private:
    QStringList linesStartingWith(const QString &prefix)
    {
        QStringList found;
        for (const QString &line : read()) {
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        }
        return found;
    }

    QProcess m_process;
    QStringList m_lines;
};

} // namespace HotKeyKit
