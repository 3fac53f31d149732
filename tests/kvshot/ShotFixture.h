#pragma once

// Shared by the kvshot tests: a full-screen window of known pixels to
// capture, and the answers to kvshot's dialogs and menus.

#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest>

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "ScreenPixels.h"
#include "XClip.h"
#include "XDoTool.h"

// Every pixel of the pattern differs from its neighbours and from the dimmed overlay.
inline QImage makePattern(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, 128 + ((x >> 8) << 3) + (y >> 8));
    }
    return image;
}

// Pixels that no image format compresses much.
inline QImage makeNoise(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 2463534242u;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            line[x] = 0xff000000u | (state & 0xffffffu);
        }
    }
    return image;
}

class PatternWindow : public QWidget
{
public:
    PatternWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , pattern(makePattern(QGuiApplication::primaryScreen()->size()))
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    QImage pattern;

    // Puts pixels of its own in an area of the pattern.
    void paintArea(const QRect &area, const QImage &pixels)
    {
        QPainter painter(&pattern);
        painter.drawImage(area.topLeft(), pixels);
        painter.end();
        repaint(area);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, pattern);
    }
};

// Waits until no auto-closing message is left on screen.
inline bool toastsGone()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("toast"))
            return false;
    return true;
}

// What a file dialog offered before it was answered.
struct OfferedFile
{
    QString title;
    QString proposedName; // the name in the name field
    QString folder;
    QStringList filters;
};

// Answers the next file dialog with a name and a filter; `offered`
// receives what the dialog showed first.
inline void answerFileDialog(const QString &fileName, const QString &filter,
                             OfferedFile *offered = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fileName, filter, offered] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        if (offered)
            *offered = {dialog->windowTitle(), edit->text(), dialog->directory().absolutePath(),
                        dialog->nameFilters()};
        dialog->selectNameFilter(filter);
        edit->setText(fileName);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer->start();
}

// Notes the text of the next message box and closes it.
inline void answerMessageBox(QString *text)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        *text = box->text();
        QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    });
    timer->start();
}


// Chooses a context-menu entry by its text once the menu is open.
inline void chooseMenuEntry(const QString &text)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer->start();
}


// Clicks the button with this text in the next message box; `order`
// receives the texts of its buttons from left to right.
inline void clickMessageBoxButton(const QString &text, QStringList *order = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, order] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        if (order) {
            for (QAbstractButton *button : buttons)
                order->append(button->text());
        }
        for (QAbstractButton *button : buttons) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        box->reject();
    });
    timer->start();
}

// Answers every message box from now on: an overwrite question with its
// Yes button, any other box with OK after noting its text in `texts`.
inline QTimer *answerMessageBoxes(QStringList *texts)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [texts] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
            QMetaObject::invokeMethod(yes, "click", Qt::QueuedConnection);
            return;
        }
        texts->append(box->text());
        QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    });
    timer->start();
    return timer;
}

// The size of the picture written as a PNG file.
inline int pngSize(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes.size();
}

