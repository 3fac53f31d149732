#pragma once

#include "XDoTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

// Answers the next modal dialog of type T from the event loop, as a user
// would: waits for it to appear, then hands it to `answer`. Several can be
// armed at once; each takes the first dialog of its type not yet answered.
template<typename T>
void onNextModal(std::function<void(T *)> answer, std::function<bool(T *)> fits = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, fits] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("lumoAnswered").toBool()
            || (fits && !fits(dialog)))
            return;
        dialog->setProperty("lumoAnswered", true);
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

// Clicks the button with `text` in the next message box that has such a
// button, with a real mouse click, and stores the box's text and title.
inline void answerNextBox(const QString &text, QString *seenText = nullptr, QString *seenTitle = nullptr)
{
    onNextModal<QMessageBox>([=](QMessageBox *box) {
        if (seenText)
            *seenText = box->text();
        if (seenTitle)
            *seenTitle = box->windowTitle();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
    }, [text](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text)
                return true;
        return false;
    });
}

// Chooses `path` in the next file dialog, or cancels it when `path` is empty.
inline void answerNextFileDialog(const QString &path)
{
    onNextModal<QFileDialog>([=](QFileDialog *dialog) {
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a user would, so that no remembered folder gets in the way.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Types any text, including Chinese and characters beyond the BMP, as key
// events carrying that text ('\n' as the Return key).
inline void typeText(QWidget *widget, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QString unit(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            unit += text.at(++i);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, unit, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, unit, Qt::NoModifier);
    }
}

// Keeps every thread of the global pool busy while it lives, so that work
// the program hands to it waits: a large file then stays "coming in" for as
// long as a test needs, whatever the machine's speed. Work that is waited
// for is run by the waiting thread, so nothing deadlocks.
class HeldThreadPool
{
public:
    HeldThreadPool() : m_state(std::make_shared<State>())
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            pool->start([state = m_state] {
                state->running.release();
                state->release.acquire();
            });
        m_state->running.acquire(m_threads);
    }
    ~HeldThreadPool() { release(); }
    void release()
    {
        m_state->release.release(m_threads);
        m_threads = 0;
    }

private:
    struct State
    {
        QSemaphore running;
        QSemaphore release;
    };
    std::shared_ptr<State> m_state;
    int m_threads = 0;
};
