// The boxes and dialogs of the main window, as a teacher meets them: each
// one must come up above the full-screen window and the menu, hold the
// keyboard, and answer the buttons it shows. Built twice: for the bare X
// server and for a display that openbox manages.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "BoxKit.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "PageKit.h"
#include "ShotPaste.h"
#include "TestVariant.h"
#include "XMenu.h"
#include "XWindows.h"
#include "XDoTool.h"

using namespace BoxKit;
using PageKit::shapeCount;
using PageKit::strokeOn;

namespace {

quint64 xid(const QWidget *widget)
{
    return widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId();
}

quint64 xFocus()
{
    xcb_connection_t *c = QX11Info::connection();
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply ? reply->focus : 0;
}

// The window the window manager names active (_NET_ACTIVE_WINDOW), 0 for
// none.
quint64 activeWindow()
{
    xcb_connection_t *c = QX11Info::connection();
    const QByteArray name("_NET_ACTIVE_WINDOW");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr), &std::free);
    if (!atom)
        return 0;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(QX11Info::appRootWindow()), atom->atom,
                                                   XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// A dialog as it stood on the screen, and how it went.
struct Visit
{
    QString name, title;
    QStringList buttons; // left to right, as shown
    bool aboveWindow = false;
    bool aboveMenu = false;
    bool keyboard = false;
    bool answered = false; // closed by the click or key sent to it
    bool done = false;
    QString stacking;
    QTimer poll; // looks for the dialog while the visit lasts
};

using Answer = std::function<bool(QDialog *)>;

// Qt and the X server agree where the dialog stands and how large it is.
// Qt lays the buttons out for the size it last heard the window has: a
// window manager may report a size the dialog had before Qt sized it, and
// the buttons stand elsewhere until Qt has read the last report.
bool agreed(const QDialog *dialog)
{
    return XWindows::geometry(quint32(xid(dialog))) == dialog->geometry();
}

// Clicks the shown button of that text, through the X server, where the
// server has the dialog: a window manager may still be placing it while Qt
// believes it stands elsewhere.
Answer click(const QString &text)
{
    return [text](QDialog *dialog) {
        // Where the button stands is read once the two agree again: an older
        // report read since they last agreed has laid it out for that size.
        QPointer<QDialog> guard(dialog);
        if (!QTest::qWaitFor([&] { return !guard || agreed(guard); }, 5000))
            qWarning("Qt and the X server disagree where the dialog is");
        if (!guard)
            return false;
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && plain(b->text()) == text)
                return clickAt(XWindows::rootPosition(quint32(xid(dialog))) + b->mapTo(dialog, b->rect().center()));
        }
        qWarning("no button %s", qPrintable(text));
        return false;
    };
}

// Types a key, through the X server, to whatever has the keyboard.
Answer key(const QString &name)
{
    return [name](QDialog *) { return XDoTool::key(name); };
}

// Once the next modal dialog other than `previous` is up, records how it
// stands and answers it. The caller sits meanwhile in the call that opened
// the dialog.
void onNextDialog(Visit *visit, const Helper *w, Answer answer, QDialog *previous = nullptr)
{
    visit->poll.setInterval(20);
    QObject::connect(&visit->poll, &QTimer::timeout, &visit->poll, [=] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == previous || !dialog->isVisible())
            return;
        visit->poll.stop();
        QPointer<QDialog> guard(dialog);
        // Should the answer not reach the dialog, it is closed after a while
        // so that the test fails instead of hanging.
        QTimer::singleShot(15000, dialog, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
        // Looked at and answered once Qt and the X server agree.
        if (!QTest::qWaitFor([&] { return guard && agreed(guard); }, 5000))
            qWarning("Qt and the X server disagree where the dialog is");
        if (!guard)
            return;
        visit->name = dialog->objectName();
        visit->title = dialog->windowTitle();
        visit->keyboard = QTest::qWaitFor([&] { return guard && xFocus() == xid(guard); }, 5000);
        QList<QList<quint64>> order;
        const bool mapped = QTest::qWaitFor([&] {
            order = stackingOrder();
            return guard && stackIndex(order, xid(guard)) >= 0;
        }, 5000);
        if (mapped) {
            const int at = stackIndex(order, xid(dialog));
            visit->aboveWindow = at < stackIndex(order, xid(w));
            visit->aboveMenu = at < stackIndex(order, xid(w->xMenu()));
            visit->stacking = QStringLiteral("dialog at %1, window at %2, menu at %3")
                                  .arg(at)
                                  .arg(stackIndex(order, xid(w)))
                                  .arg(stackIndex(order, xid(w->xMenu())));
        }
        if (guard) {
            QList<QAbstractButton *> shown;
            for (QAbstractButton *b : dialog->findChildren<QPushButton *>()) {
                if (b->isVisible())
                    shown << b;
            }
            std::sort(shown.begin(), shown.end(), [](const QAbstractButton *a, const QAbstractButton *b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (const QAbstractButton *b : shown)
                visit->buttons << plain(b->text());
            visit->answered = answer(dialog)
                              && QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 6000);
        }
        visit->done = true;
    });
    visit->poll.start();
}

bool menuOnTop(const Helper *w)
{
    const QList<QList<quint64>> order = stackingOrder();
    const int menu = stackIndex(order, xid(w->xMenu()));
    return menu >= 0 && menu < stackIndex(order, xid(w));
}

QString requireAllGood(const Visit &v)
{
    QStringList wrong;
    if (!v.aboveWindow)
        wrong << QStringLiteral("under the full-screen window");
    if (!v.aboveMenu)
        wrong << QStringLiteral("under the menu");
    if (!v.keyboard)
        wrong << QStringLiteral("without the keyboard");
    if (!v.answered)
        wrong << QStringLiteral("not answered");
    return wrong.isEmpty() ? QString() : v.title + QStringLiteral(": ") + wrong.join(", ") + " (" + v.stacking + ")";
}

#define VERIFY_BOX(visit)                                                                          \
    do {                                                                                           \
        const QString wrong = requireAllGood(visit);                                               \
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));                                              \
    } while (false)

} // namespace

class TestBoxes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    QTemporaryDir dir;

    // A saved lesson of two pages, through the success box.
    QString savedLesson()
    {
        const QString path = dir.filePath(QStringLiteral("lesson.lumo"));
        if (QFile::exists(path))
            return path;
        strokeOn(w->pages().first(), {300, 300}, {400, 360});
        w->doAction(QStringLiteral("addSceneBtn"));
        strokeOn(w->pages().last(), {300, 500}, {400, 560});
        Visit saved;
        onNextDialog(&saved, w.get(), click(QStringLiteral("OK")));
        return w->saveTo(path) && saved.answered ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void init()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Under a window manager the bar shows once the page has the keyboard.
        QTRY_VERIFY(w->xMenu()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w->xMenu()));
        // openbox raises a full-screen window into the layer above the
        // others only once it has taken note that the window has the
        // keyboard, which on a busy machine can come after helper has seen
        // the keyboard arrive and shown the bar above the page: the page
        // then covers the bar until helper, hearing of the raise, puts the
        // bar back. Each case starts once the window manager has taken note.
        if (TestVariant::is("openbox"))
            QTRY_VERIFY(activeWindow() == xid(w.get()));
    }

    void cleanup()
    {
        w.reset();
    }

    // Double-clicking the page number asks before clearing every page.
    void clearAllPagesBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("pagesAfter");
        QTest::newRow("click 确定") << "click" << "确定" << 1;
        QTest::newRow("click 取消") << "click" << "取消" << 3;
        QTest::newRow("Escape") << "key" << "Escape" << 3;
        QTest::newRow("Return") << "key" << "Return" << 1;
    }

    void clearAllPagesBox()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(int, pagesAfter);
        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(QStringLiteral("penBtn"));
        Visit v;
        onNextDialog(&v, w.get(), how == QLatin1String("click") ? click(answer) : key(answer));
        auto *pageNumber = w->xMenu()->findChild<QPushButton *>(QStringLiteral("currentSceneId"));
        QVERIFY(pageNumber);
        const QPoint at = centreOf(pageNumber);
        // What the teacher sees: the menu over the page.
        QTRY_VERIFY(menuOnTop(w.get()));
        QVERIFY(XDoTool::exec({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2",
                         "--delay", "60", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(v.done, 20000);
        QCOMPARE(v.title, QStringLiteral("操作提示："));
        QCOMPARE(v.buttons, QStringList({"确定", "取消"}));
        VERIFY_BOX(v);
        QCOMPARE(w->pages().size(), pagesAfter);

        // The full-screen window takes strokes again.
        DrawScene *page = w->currentScene();
        const int before = shapeCount(page);
        QVERIFY(strokeOn(page, {600, 300}, {700, 360}));
        QCOMPARE(shapeCount(page), before + 1);
    }

    void exitBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("toTray");
        QTest::newRow("click 不退出") << "click" << "不退出" << false;
        QTest::newRow("Escape") << "key" << "Escape" << false;
        QTest::newRow("click 隐藏到托盘") << "click" << "隐藏到托盘" << true;
        QTest::newRow("Return") << "key" << "Return" << true;
    }

    void exitBox()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, toTray);
        QSignalSpy tray(w.get(), &Helper::updateTouchPanelHideMenu);
        Visit v;
        onNextDialog(&v, w.get(), how == QLatin1String("click") ? click(answer) : key(answer));
        w->doAction(QStringLiteral("closeBtn"));
        QVERIFY(v.done);
        QCOMPARE(v.title, QStringLiteral("退出lumo课堂助手"));
        QCOMPARE(v.buttons, QStringList({"隐藏到托盘", "不退出", "退出"}));
        VERIFY_BOX(v);
        QCOMPARE(tray.count(), toTray ? 1 : 0);
        QVERIFY(w->isVisible());
    }

    void screenshotFailureBox()
    {
        // No screenshot program lies beside the test or in its folder.
        Visit v;
        onNextDialog(&v, w.get(), click(QStringLiteral("OK")));
        w->doAction(QStringLiteral("shotBtn"));
        QVERIFY(v.done);
        QCOMPARE(v.title, QStringLiteral("错误提示："));
        VERIFY_BOX(v);
        QVERIFY(!w->shotPaste()->isArmed());
        QVERIFY(w->isDrawing());
    }

    void documentBoxes_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("answer");
        QTest::newRow("saved") << "save" << "savedBox" << "OK";
        QTest::newRow("cannot write") << "save to a folder" << "saveFailedBox" << "OK";
        QTest::newRow("cannot read") << "open a missing file" << "openFailedBox" << "OK";
        QTest::newRow("partly read") << "open a cut file" << "openPartlyBox" << "取消";
    }

    void documentBoxes()
    {
        QFETCH(QString, what);
        QFETCH(QString, box);
        QFETCH(QString, answer);
        QString cut;
        if (what == QLatin1String("open a cut file")) {
            const QString path = savedLesson();
            QVERIFY(!path.isEmpty());
            QFile whole(path);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            const QByteArray content = whole.readAll();
            cut = dir.filePath(QStringLiteral("cut.lumo"));
            QFile part(cut);
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(content.left(content.lastIndexOf("<scene") + 20));
        }
        strokeOn(w->currentScene(), {300, 700}, {400, 760});
        const QList<DrawScene *> pages = w->pages();

        Visit v;
        onNextDialog(&v, w.get(), click(answer));
        if (what == QLatin1String("save"))
            QVERIFY(w->saveTo(dir.filePath(QStringLiteral("saved.lumo"))));
        else if (what == QLatin1String("save to a folder"))
            QVERIFY(!w->saveTo(dir.path()));
        else if (what == QLatin1String("open a missing file"))
            QVERIFY(!w->openFile(dir.filePath(QStringLiteral("missing.lumo"))));
        else
            QVERIFY(!w->openFile(cut));
        QVERIFY(v.done);
        QCOMPARE(v.name, box);
        VERIFY_BOX(v);
        QCOMPARE(w->pages(), pages);
    }

    // The save and open dialogs take the name typed into them and answer
    // their own button and the Return key.
    void fileDialogs()
    {
        strokeOn(w->currentScene(), {300, 300}, {400, 360});
        const QString path = dir.filePath(QStringLiteral("typed.lumo"));
        QFile::remove(path);

        Visit dialog, saved;
        onNextDialog(&dialog, w.get(), [&](QDialog *d) {
            onNextDialog(&saved, w.get(), click(QStringLiteral("OK")), d);
            return XDoTool::type(path, 10) && click(QStringLiteral("Save"))(d);
        });
        w->actions()->run(QStringLiteral("saveFile"));
        QVERIFY(dialog.done);
        QCOMPARE(dialog.title, QStringLiteral("保存文件到："));
        VERIFY_BOX(dialog);
        QTRY_VERIFY(saved.done);
        QCOMPARE(saved.name, QStringLiteral("savedBox"));
        VERIFY_BOX(saved);
        QVERIFY(QFile::exists(path));

        w->doAction(QStringLiteral("addSceneBtn"));
        QCOMPARE(w->pages().size(), 2);
        Visit open;
        onNextDialog(&open, w.get(), [&](QDialog *d) {
            // The name typed offers itself for completion: Return takes it.
            Q_UNUSED(d);
            return XDoTool::type(path, 10) && XDoTool::key("Return");
        });
        w->actions()->run(QStringLiteral("openFileDialog"));
        QVERIFY(open.done);
        QCOMPARE(open.title, QStringLiteral("请选择要打开的文件："));
        VERIFY_BOX(open);
        QCOMPARE(w->pages().size(), 1);
        QCOMPARE(shapeCount(w->pages().first()), 1);
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runTest<TestBoxes>(argc, argv, TestVariant::is("openbox"));
}

#include "tst_boxes.moc"
