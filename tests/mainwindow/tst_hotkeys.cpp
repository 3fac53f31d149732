// The 53 global hot keys of the real window, pressed through the X server
// while another program holds the keyboard.
#include <QtTest>

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include "BoxKit.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "ClipboardWatch.h"
#include "Helper.h"
#include "HelperSettings.h"
#include "HotKeyDefaults.h"
#include "HotKeyKit.h"
#include "HotKeys.h"
#include "PageKit.h"
#include "PointerFeatures.h"
#include "ProcessTools.h"
#include "QTMagnifier.h"
#include "QxtGlobalShortcut.h"
#include "ShapeMimeData.h"
#include "Setting.h"
#include "TrayIcon.h"
#include "XMenu.h"
#include "ShotKit.h"
#include "AiQuestions.h"
#include "Autostart.h"
#include "DesktopLink.h"
#include "LumoLumoAI.h"
#include "customMouse.h"
#include "followMouseInfo.h"
#include "ScreenPixels.h"
#include "XClip.h"
#include "XWindows.h"
#include "DesktopSession.h"
#include "WindowManager.h"
#include "XDoTool.h"

#include <cstdio>

using namespace HotKeyKit;
using PageKit::shapeCount;

namespace {

const QColor kDesktopColour(0, 160, 0);
// A red stroke of the default pen crosses this point, away from its
// handles; kEmpty stays clear.
const QPoint kStroke(550, 500);
const QPoint kEmpty(150, 700);
const QRect kClickTarget(860, 300, 1, 1);

bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool strokeShown()
{
    return isRed(Screen::pixel(kStroke));
}

// The picture the page's cursor shows.
QImage pageCursor(const Helper &w)
{
    return w.view()->viewport()->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage cursorPicture(const QString &name, int size)
{
    return QPixmap(QStringLiteral(":/res/mouse/") + name)
        .scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Whether another X client is refused the key: this program holds it.
bool heldHere(const QString &sequence)
{
    Holder other;
    return other.start({sequence}) && other.refused() == QStringList{sequence};
}

// Non-white pixels on a row of the screen between two columns.
int marksOnRow(int y, int x0, int x1)
{
    const QImage row = Screen::grab(QRect(x0, y, x1 - x0, 1));
    int marks = 0;
    for (int x = 0; x < row.width(); ++x)
        marks += near(row.pixelColor(x, 0), Qt::white, 10) ? 0 : 1;
    return marks;
}

using HotKeyDefaults::defaultSequences;

// The group of the hot keys with every default sequence, one of them
// replaced by `changed`.
QByteArray defaultKeyGroup(const QString &key = {}, const QString &changed = {})
{
    QByteArray group = "[shortCut]\n";
    for (const HotKeyDefaults::Key &row : HotKeyDefaults::keys()) {
        const QString sequence = key == QLatin1String(row.name) ? changed : QLatin1String(row.sequence);
        group += QByteArray(row.name) + '=' + sequence.toUtf8() + '\n';
    }
    return group;
}

struct KeyCase
{
    QString name;
    QString keys;
    std::function<void(Helper &)> before;
    std::function<bool(Helper &)> effect;
    // The title of the modal window the key opens, if any; it is answered
    // with `answer`, or with Escape.
    QString modal = {};
    ModalWatch::Answer answer = {};
    // What follows once the effect shows (a second press, a clean-up).
    std::function<void(Helper &, FocusWindow &, Desktop &)> after = {};
};

void draw(Helper &w)
{
    QVERIFY(PageKit::strokeOn(w.currentScene(), {500, 500}, {700, 500}));
    QTRY_VERIFY(strokeShown());
}

void drawAndSelect(Helper &w)
{
    draw(w);
    for (QGraphicsItem *item : w.currentScene()->items()) {
        if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
            item->setSelected(true);
    }
}

void whiteBoard(Helper &w)
{
    w.actions()->run(QStringLiteral("whiteBoard"));
    QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));
}

std::function<bool(Helper &)> flagIs(HelperSetting key, bool value)
{
    return [=](Helper &w) { return w.settings().flag(key) == value; };
}

// The settings centre is shown, open on that page.
std::function<bool(Helper &)> settingCentreOn(int tab)
{
    return [=](Helper &w) {
        const QWidget *centre = w.settingCentre();
        const auto *tabs = centre ? centre->findChild<QTabWidget *>() : nullptr;
        return centre && centre->isVisible() && tabs && tabs->currentIndex() == tab;
    };
}

bool autostartBefore = false;

QString autostartEntry()
{
    return Autostart::entryPath(QStringLiteral("helper"));
}

QWidget *topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

// The pen label shows beside the pointer with that alpha.
bool penLabelSays(Helper &w, const QString &alpha)
{
    const QWidget *label = w.pointerFeatures()->penLabel();
    const auto *text = label->findChild<QLabel *>(QStringLiteral("penAlpha"));
    return XWindows::viewable(label) && text && text->text() == alpha;
}

std::function<bool(Helper &)> cursorIs(const QString &picture)
{
    return [=](Helper &w) {
        return w.settings().text(SettingKey::mouseType) == picture
               && pageCursor(w) == cursorPicture(picture, 30);
    };
}

std::function<bool(Helper &)> modalClosed()
{
    return [](Helper &) { return !QApplication::activeModalWidget(); };
}

const QVector<KeyCase> &keyCases()
{
    static const QVector<KeyCase> cases = [] {
        QVector<KeyCase> c = {
            {"altSpace", "alt+space", draw, [](Helper &w) { return !w.isDrawing(); }, {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &desktop) {
                 // Mouse mode: the click reaches the desktop, the drawing stays.
                 QVERIFY(XDoTool::exec({"mousemove", "860", "300", "click", "1"}));
                 QTRY_COMPARE(desktop.presses, 1);
                 QVERIFY(strokeShown());
                 QVERIFY(press(&focus, "alt+space"));
                 QTRY_VERIFY(w.isDrawing());
                 QVERIFY(XDoTool::exec({"mousemove", "860", "300", "click", "1"}));
                 QTRY_VERIFY(w.currentScene()->undoStack()->count() == 1);
                 QCOMPARE(desktop.presses, 1);
             }},
            {"ctrlAltEnter", "ctrl+alt+Return", draw, [](Helper &w) { return !w.isDrawing(); }, {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 // Off in mouse mode. Ctrl+B stays on: once it has acted,
                 // the key pressed before it has reached its receiver.
                 QVERIFY(press(&focus, "ctrl+alt+KP_Enter"));
                 QVERIFY(press(&focus, "ctrl+b"));
                 QTRY_VERIFY(!strokeShown());
                 QVERIFY(!w.isDrawing());
                 // Back at drawing, the keypad's Enter is Enter too.
                 QVERIFY(press(&focus, "alt+space"));
                 QTRY_VERIFY(w.isDrawing());
                 QTRY_VERIFY(heldHere(QStringLiteral("Ctrl+Alt+Enter")));
                 QVERIFY(press(&focus, "ctrl+alt+KP_Enter"));
                 QTRY_VERIFY(!w.isDrawing());
             }},
            // Not seen by itself: two right clicks on the desktop now switch modes.
            {"shiftEnter", "shift+Return", nullptr, [](Helper &w) { return w.pointerFeatures()->isGlobalHook(); }, {},
             {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 QVERIFY(press(&focus, "alt+space"));
                 QTRY_VERIFY(!w.isDrawing());
                 QVERIFY(XDoTool::moveTo({860, 300}));
                 QVERIFY(XDoTool::exec({"click", "--repeat", "2", "--delay", "40", "3"}));
                 QTRY_VERIFY(w.isDrawing());
             }},
            {"altEnter", "alt+Return", nullptr,
             [](Helper &w) { return w.trayIcon()->isShown() && !w.isDrawing() && !w.xMenu()->isVisible(); }, {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 // On in mouse mode: the same key brings the window back.
                 QVERIFY(press(&focus, "alt+Return"));
                 QTRY_VERIFY(!w.trayIcon()->isShown() && w.isDrawing() && w.xMenu()->isVisible());
             }},
            {"ctrlS", "ctrl+s", nullptr, modalClosed(), QStringLiteral("保存文件到：")},
            {"ctrlO", "ctrl+o", nullptr, modalClosed(), QStringLiteral("请选择要打开的文件：")},
            {"altX", "alt+x", nullptr, [](Helper &) { return ShotKit::overlayHasKeyboard(); }, {}, {},
             [](Helper &w, FocusWindow &, Desktop &) {
                 QVERIFY(!w.isDrawing());
                 QVERIFY(XDoTool::key("Escape"));
                 QTRY_VERIFY(!ShotKit::overlayHasKeyboard());
                 // The resident screenshot program holds keys of its own.
                 QVERIFY(ProcessTools::isRunning(QStringLiteral("kvshot")));
                 QVERIFY(ShotKit::endProgram());
             }},
            {"altP", "alt+p", nullptr, modalClosed(), QStringLiteral("全屏截图文件另存为：")},
            // Not seen by itself: the select tool.
            {"altF", "alt+f", nullptr, [](Helper &w) { return w.tools()->currentShapeId() == 0; }},
            {"altO", "alt+o", nullptr, modalClosed(), QStringLiteral("请选择要导入的图片：")},
            {"altZ", "alt+z", draw, [](Helper &) { return !strokeShown(); }},
            {"altY", "alt+y",
             [](Helper &w) {
                 draw(w);
                 w.doAction(QStringLiteral("undoBtn"));
                 QTRY_VERIFY(!strokeShown());
             },
             [](Helper &) { return strokeShown(); }},
            {"altC", "alt+c", drawAndSelect,
             [](Helper &) {
                 const ShapeMimeData *copied = ShapeMimeData::fromClipboard();
                 return copied && copied->items().size() == 1;
             }},
            {"altV", "alt+v",
             [](Helper &w) {
                 drawAndSelect(w);
                 w.actions()->run(QStringLiteral("copyItems"));
             },
             [](Helper &w) {
                 return shapeCount(w.currentScene()) == 2 && isRed(Screen::pixel(kStroke + QPoint(0, 10)))
                        && w.currentScene()->undoStack()->count() == 2;
             }},
            // Not seen by itself: the rotate tool.
            {"altR", "alt+r", nullptr, [](Helper &w) { return w.tools()->currentShapeId() == 1; }},
            // The link appears on the desktop.
            {"ctrlAltV", "ctrl+alt+v", nullptr,
             [](Helper &w) {
                 return QFile::exists(DesktopLink::linkPath(QStringLiteral("helper")))
                        && w.settings().flag(SettingKey::isToDesk);
             }},
            // The column menu takes the bar's place.
            {"altM", "alt+m", nullptr,
             [](Helper &w) {
                 return w.settings().integer(SettingKey::currentMenuId) == 1 && !XWindows::viewable(w.xMenu())
                        && XWindows::viewable(topLevel(QStringLiteral("YMenu")));
             }},
            {"ctrlB", "ctrl+b", draw, [](Helper &) { return !strokeShown(); }, {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 // On in mouse mode too: the drawings come back.
                 w.doAction(QStringLiteral("mouseBtnOne"));
                 QVERIFY(press(&focus, "ctrl+b"));
                 QTRY_VERIFY(strokeShown());
             }},
            // Not seen by itself: the menu no longer moves or switches.
            {"altL", "alt+l", nullptr, flagIs(SettingKey::isLockMenu, true)},
            {"altA", "alt+a",
             [](Helper &w) {
                 draw(w);
                 QVERIFY(PageKit::strokeOn(w.currentScene(), {500, 600}, {700, 600}));
             },
             [](Helper &w) {
                 return w.currentScene()->selectedItems().size() == 2 && w.tools()->currentShapeId() == 0;
             }},
            {"altF1", "alt+F1", whiteBoard, [](Helper &) { return near(Screen::pixel(kEmpty), kDesktopColour); }},
            {"altF2", "alt+F2", nullptr, [](Helper &) { return near(Screen::pixel(kEmpty), Qt::white); }},
            {"altF3", "alt+F3", nullptr, [](Helper &) { return near(Screen::pixel(kEmpty), QColor(0x0b, 0x36, 0x16)); }},
            {"ctrlAltC", "ctrl+alt+c", whiteBoard,
             [](Helper &w) { return !QApplication::activeModalWidget() && near(Screen::pixel(kEmpty), Qt::white)
                                    && w.settings().text(SettingKey::bgColor) == QLatin1String("white"); },
             QStringLiteral("请选择背景颜色:")},
            // A text copied in any program now opens the AI window.
            {"ctrlAltE", "ctrl+alt+e", nullptr, [](Helper &w) { return w.clipboardWatch()->isAiExam() && !w.isDrawing(); }, {}, {},
             [](Helper &w, FocusWindow &, Desktop &) {
                 QVERIFY(XClip::copy(QStringLiteral("What is 7 times 8?")));
                 QWidget *ai = w.aiQuestions()->window();
                 QTRY_VERIFY_WITH_TIMEOUT(ai->isVisible() && XWindows::viewable(ai), 20000);
                 w.aiQuestions()->hide();
             }},
            // The pen rides beside the pointer and follows it; pressed again it goes.
            {"ctrlAltM", "ctrl+alt+m", nullptr,
             [](Helper &w) { return w.pointerFeatures()->bigCursorShown() && XWindows::viewable(w.pointerFeatures()->bigCursor()); }, {},
             {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 const QWidget *cursor = w.pointerFeatures()->bigCursor();
                 QVERIFY(XDoTool::moveTo({400, 300}));
                 QVERIFY(XDoTool::exec({"mousemove_relative", "--sync", "20", "10"}));
                 const QPoint p(420, 310);
                 QTRY_COMPARE(XWindows::geometry(xid(cursor)).topLeft(),
                              QPoint(p.x() - cursor->width() / 6 + 3, p.y() + 2));
                 QVERIFY(press(&focus, "ctrl+alt+m"));
                 QTRY_VERIFY(!XWindows::viewable(cursor));
                 QVERIFY(!w.pointerFeatures()->bigCursorShown());
             }},
            {"altE", "alt+e", nullptr,
             [](Helper &w) { return w.tools()->isEraser() && pageCursor(w) == cursorPicture("ruber.png", 30); }},
            {"altD", "alt+d", draw, [](Helper &w) { return !strokeShown() && shapeCount(w.currentScene()) == 0; }},
            {"altN", "alt+n", draw,
             [](Helper &w) { return w.pages().size() == 2 && w.currentPage() == 1 && !strokeShown(); }},
            {"altS", "alt+s", nullptr, settingCentreOn(0)},
            {"altB", "alt+b", nullptr, settingCentreOn(3)},
            {"altQ", "alt+q", nullptr, [](Helper &w) { return !QApplication::activeModalWidget() && w.isVisible(); },
             QStringLiteral("退出lumo课堂助手")},
            // The start-up entry comes or goes.
            {"ctrlAltA", "ctrl+alt+a", [](Helper &) { autostartBefore = QFile::exists(autostartEntry()); },
             [](Helper &w) {
                 const bool now = QFile::exists(autostartEntry());
                 return now != autostartBefore && w.settings().flag(SettingKey::isAutoRun) == now;
             }},
            {"altG", "alt+g", whiteBoard,
             [](Helper &w) {
                 // Grid lines every 30 pixels: on the row y = 690, not on 700.
                 return w.currentScene()->showGrid() && marksOnRow(690, 90, 210) > 0 && marksOnRow(700, 90, 210) == 0;
             }},
            // Not seen until a shape is drawn: the pen and page fill shapes.
            {"altH", "alt+h", nullptr, [](Helper &w) { return !w.currentScene()->pen().hollow && !w.pen().hollow; }},
            // Not seen until a shape is drawn: the trapezium tool.
            {"altT", "alt+t", nullptr,
             [](Helper &w) {
                 return w.currentScene()->pen().type == QLatin1String("trapezium") && w.tools()->currentShapeId() == 26;
             }},
            // Not seen until a line is drawn: dashed lines.
            {"ctrlAltD", "ctrl+alt+d", nullptr, [](Helper &w) { return w.currentScene()->pen().dashed; }},
            {"altUp", "alt+Up",
             [](Helper &w) {
                 PenState pen = w.pen();
                 pen.alpha = 200;
                 w.setPen(pen);
             },
             [](Helper &w) { return w.currentScene()->pen().alpha == 255 && penLabelSays(w, "255"); }},
            {"altDown", "alt+Down",
             [](Helper &w) {
                 PenState pen = w.pen();
                 pen.alpha = 90;
                 w.setPen(pen);
             },
             [](Helper &w) { return w.currentScene()->pen().alpha == 30 && penLabelSays(w, "30"); }},
            // The magnifier beside the pointer, on the side away from the
            // nearer edges; pressed again it goes.
            {"ctrlM", "ctrl+m", nullptr,
             [](Helper &w) {
                 return !w.isDrawing() && w.pointerFeatures()->isMagnify()
                        && XWindows::viewable(w.pointerFeatures()->magnifier());
             },
             {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 const QWidget *magnifier = w.pointerFeatures()->magnifier();
                 QVERIFY(XDoTool::moveTo({1400, 800}));
                 QVERIFY(XDoTool::exec({"mousemove_relative", "--sync", "20", "10"}));
                 QTRY_COMPARE(XWindows::geometry(xid(magnifier)).topLeft(),
                              QPoint(1420 - magnifier->width() + 10, 810 - magnifier->height() - 35));
                 QVERIFY(press(&focus, "ctrl+m"));
                 QTRY_VERIFY(!XWindows::viewable(magnifier));
                 QVERIFY(!w.isDrawing());
             }},
            // The pen label no longer shows on a pen change.
            {"ctrlAltF", "ctrl+alt+f", nullptr, flagIs(SettingKey::isMouseFollow, false), {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 QVERIFY(press(&focus, "alt+Down"));
                 QTRY_COMPARE(w.pen().alpha, 180);
                 QCoreApplication::processEvents();
                 QVERIFY(!w.pointerFeatures()->penLabel()->isVisible());
             }},
            {"shiftUp", "shift+Up", nullptr,
             [](Helper &w) {
                 return w.settings().integer(SettingKey::mouseSize) == 35
                        && pageCursor(w) == cursorPicture("pen0.png", 35);
             },
             {}, {},
             [](Helper &w, FocusWindow &focus, Desktop &) {
                 // The big cursor takes the new size, and grows with the key.
                 const QWidget *cursor = w.pointerFeatures()->bigCursor();
                 QVERIFY(press(&focus, "ctrl+alt+m"));
                 QTRY_VERIFY(XWindows::viewable(cursor));
                 QTRY_COMPARE(XWindows::geometry(xid(cursor)).size(), QSize(35, 35));
                 QVERIFY(press(&focus, "shift+Up"));
                 QTRY_COMPARE(XWindows::geometry(xid(cursor)).size(), QSize(40, 40));
                 QVERIFY(press(&focus, "ctrl+alt+m"));
                 QTRY_VERIFY(!XWindows::viewable(cursor));
             }},
            {"shiftDown", "shift+Down",
             [](Helper &w) { w.settings().setValue(SettingKey::mouseSize, 27); },
             [](Helper &w) {
                 return w.settings().integer(SettingKey::mouseSize) == 25
                        && pageCursor(w) == cursorPicture("pen0.png", 25);
             }},
        };
        // The cursor pictures of Alt+1 ... Alt+0.
        const char *pictures[] = {"pen5.png", "pen4.png", "pen3.png", "pen1.png", "pen2.png",
                                  "pen6.png", "pen7.png", "pen9.png", "pen8.png", "pen0.png"};
        for (int i = 0; i < 10; ++i) {
            const QString digit = QString::number((i + 1) % 10);
            // Alt+0 is tried from another picture.
            const auto before = i == 9 ? std::function<void(Helper &)>([](Helper &w) { w.actions()->run(QStringLiteral("cursor3")); })
                                       : std::function<void(Helper &)>();
            c.append({"alt" + digit, "alt+" + digit, before, cursorIs(QLatin1String(pictures[i]))});
        }
        return c;
    }();
    return cases;
}

} // namespace

class TestHotKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<FocusWindow> m_focus;
    std::unique_ptr<Helper> w;

    void start()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->isDrawing());
    }

    void withAndWithoutWindowManager()
    {
        QTest::addColumn<bool>("openbox");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }

    // The window started again under openbox when the row asks for it.
    bool startUnder(WindowManager &windowManager)
    {
        QFETCH(bool, openbox);
        if (!openbox)
            return true;
        w.reset();
        if (!windowManager.start(WindowManager::KeyBindings::Dropped))
            return false;
        start();
        return !QTest::currentTestFailed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The screenshot program lies beside this test (the build puts it
        // there), as beside helper.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {"-solid", kDesktopColour.name()}), 0);
        // A window of another program below the full-screen window, counting
        // the clicks it gets. The desktop around it is the root window,
        // painted by the X server itself: what the window uncovers when it
        // steps aside is repainted at once, whatever this process is doing.
        m_desktop = std::make_unique<Desktop>(kDesktopColour, kClickTarget.adjusted(-100, -100, 100, 100));
        m_desktop->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_desktop.get()));
        m_focus = std::make_unique<FocusWindow>();
    }

    void cleanupTestCase()
    {
        w.reset();
        m_focus.reset();
        m_desktop.reset();
    }

    void init()
    {
        QFile::remove(HelperSettings::defaultPath());
        m_desktop->presses = 0;
        m_focus->clear();
        start();
        w->tools()->setCurrentShapeId(19);
    }

    void cleanup()
    {
        w.reset();
        QVERIFY(ShotKit::endProgram());
    }

    void everyKeyIsPressed()
    {
        QStringList names;
        for (const KeyCase &c : keyCases())
            names << c.name;
        QCOMPARE(names, HelperSettings::hotKeys());
    }

    void eachKeyActs_data()
    {
        QTest::addColumn<int>("index");
        const QVector<KeyCase> &cases = keyCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).name)) << i;
    }

    // Each default key, pressed while another program has the keyboard,
    // does what the teacher expects, and the other program gets nothing.
    void eachKeyActs()
    {
        QFETCH(int, index);
        const KeyCase &c = keyCases().at(index);
        if (c.before)
            c.before(*w);
        if (QTest::currentTestFailed())
            return;
        ModalWatch modals(c.answer);
        QVERIFY(press(m_focus.get(), c.keys));
        if (!c.modal.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!modals.titles.isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(c.effect(*w), 20000);
        if (!c.modal.isEmpty())
            QCOMPARE(modals.titles, QStringList{c.modal});
        else
            QCOMPARE(modals.titles, QStringList());
        if (c.after)
            c.after(*w, *m_focus, *m_desktop);
        QCOMPARE(m_focus->text(), QString());
    }

    // In mouse mode the 44 drawing keys are released: another program takes
    // them and gets their presses, while the 9 others stay here. Back in
    // drawing mode all 53 are held here again.
    void mouseModeReleasesTheDrawingKeys()
    {
        QVERIFY(heldHere(QStringLiteral("Alt+Z")));
        draw(*w);
        QVERIFY(press(m_focus.get(), "alt+space"));
        QTRY_VERIFY(!w->isDrawing());
        const QStringList off = defaultSequences(false);
        const QStringList on = defaultSequences(true);
        QCOMPARE(off.size(), 44);
        QCOMPARE(on.size(), 9);
        {
            Holder other;
            QVERIFY(other.start(off + on));
            QCOMPARE(other.held(), off);
            QCOMPARE(other.refused(), on);
            QVERIFY(press(m_focus.get(), "alt+z"));
            QTRY_COMPARE(other.fired(), QStringList{"Alt+Z"});
            QVERIFY(strokeShown());
            QCOMPARE(w->currentScene()->undoStack()->index(), 1);
        }
        QVERIFY(press(m_focus.get(), "alt+space"));
        QTRY_VERIFY(w->isDrawing());
        Holder again;
        QVERIFY(again.start(off + on));
        QCOMPARE(again.held(), QStringList());
        QVERIFY(press(m_focus.get(), "alt+z"));
        QTRY_VERIFY(!strokeShown());
        QCOMPARE(again.fired(), QStringList());
    }

    // A drawing key another program took while mouse mode let it go is named
    // in the same box as at start once drawing mode is back, and only once;
    // its presses reach that program.
    void keyTakenInMouseModeIsNamed()
    {
        draw(*w);
        QVERIFY(press(m_focus.get(), "alt+space"));
        QTRY_VERIFY(!w->isDrawing());
        Holder other;
        QVERIFY(other.start({QStringLiteral("Alt+Z")}));
        QCOMPARE(other.held(), QStringList{"Alt+Z"});
        ModalWatch modals([](QWidget *box) {
            auto *ok = qobject_cast<QMessageBox *>(box)->buttons().value(0);
            XDoTool::clickAt(ok->mapToGlobal(ok->rect().center()));
        });
        QVERIFY(press(m_focus.get(), "alt+space"));
        QTRY_VERIFY(w->isDrawing());
        QTRY_COMPARE(modals.titles, QStringList{"温馨提示"});
        QCOMPARE(modals.names, QStringList{"hotKeysTakenBox"});
        QCOMPARE(modals.texts.value(0).section(QStringLiteral("："), 1), QStringLiteral("Alt+Z"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(press(m_focus.get(), "alt+z"));
        QTRY_COMPARE(other.fired(), QStringList{"Alt+Z"});
        QVERIFY(strokeShown());

        // Still held elsewhere at the next drawing mode: told already.
        QVERIFY(press(m_focus.get(), "alt+space"));
        QTRY_VERIFY(!w->isDrawing());
        QVERIFY(press(m_focus.get(), "alt+space"));
        QTRY_VERIFY(w->isDrawing());
        QVERIFY(press(m_focus.get(), "alt+F2"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));
        QCOMPARE(modals.titles.size(), 1);
    }

    // Keys held by another X client when the window starts are named in one
    // box above the window; every other key is held here and acts.
    void keysHeldElsewhereAreNamed_data()
    {
        QTest::addColumn<bool>("openbox");
        QTest::addColumn<QStringList>("heldElsewhere");
        QTest::newRow("another program") << false << QStringList{"Ctrl+Alt+M", "Alt+Z"};
        // openbox's own bindings hold Alt+Space.
        QTest::newRow("openbox") << true << QStringList();
    }

    void keysHeldElsewhereAreNamed()
    {
        QFETCH(bool, openbox);
        QFETCH(QStringList, heldElsewhere);
        w.reset();
        WindowManager windowManager;
        if (openbox)
            QVERIFY(windowManager.start());
        Holder holder;
        if (!heldElsewhere.isEmpty()) {
            QVERIFY(holder.start(heldElsewhere));
            QCOMPARE(holder.held(), heldElsewhere);
        }
        int boxAbove = -1;
        ModalWatch modals([&](QWidget *box) {
            const QList<QList<quint64>> order = BoxKit::stackingOrder();
            boxAbove = BoxKit::stackIndex(order, box->winId()) < BoxKit::stackIndex(order, w->winId()) ? 1 : 0;
            auto *ok = qobject_cast<QMessageBox *>(box)->buttons().value(0);
            XDoTool::clickAt(ok->mapToGlobal(ok->rect().center()));
        });
        start();
        QTRY_COMPARE(modals.titles, QStringList{"温馨提示"});
        QCOMPARE(modals.names, QStringList{"hotKeysTakenBox"});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(boxAbove, 1);
        const QStringList named = modals.texts.value(0).section(QStringLiteral("："), 1).split(QStringLiteral("、"));
        if (openbox) {
            QVERIFY2(named.contains(QStringLiteral("Alt+Space")), qPrintable(modals.texts.value(0)));
            heldElsewhere = named;
        } else {
            // In the order of the table.
            QCOMPARE(named, (QStringList{"Alt+Z", "Ctrl+Alt+M"}));
        }
        QStringList others = defaultSequences(false) + defaultSequences(true);
        for (const QString &key : heldElsewhere)
            others.removeAll(key);
        Holder probe;
        QVERIFY(probe.start(others));
        QCOMPARE(probe.refused(), others);
        // The other keys act; the one held elsewhere reaches its holder.
        QVERIFY(press(m_focus.get(), "alt+F2"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));
        QVERIFY(press(m_focus.get(), "alt+n"));
        QTRY_COMPARE(w->pages().size(), 2);
        if (!openbox) {
            QVERIFY(press(m_focus.get(), "ctrl+alt+m"));
            QTRY_COMPARE(holder.fired(), QStringList{"Ctrl+Alt+M"});
            QVERIFY(!w->pointerFeatures()->bigCursorShown());
        }
        w.reset();
    }

    // A key edited in the settings centre is stored at once and acts from
    // the next start; the running keys stay as they were.
    void changedKeyActsAtTheNextStart()
    {
        w->onSettingShortCut(QStringLiteral("altF2"), QStringLiteral("Ctrl+Alt+W"));
        HelperSettings stored;
        stored.load();
        QCOMPARE(stored.hotKey(QStringLiteral("altF2")), QStringLiteral("Ctrl+Alt+W"));
        QVERIFY(press(m_focus.get(), "alt+F2"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));
        QVERIFY(!heldHere(QStringLiteral("Ctrl+Alt+W")));

        w.reset();
        start();
        QVERIFY(!near(Screen::pixel(kEmpty), Qt::white));
        QVERIFY(heldHere(QStringLiteral("Ctrl+Alt+W")));
        QVERIFY(!heldHere(QStringLiteral("Alt+F2")));
        QVERIFY(press(m_focus.get(), "ctrl+alt+w"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));
        QCOMPARE(m_focus->text(), QString());
    }

    void brokenFileStartsTheWindow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("size");
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919 + 13) % 256));
        const QByteArray keys = defaultKeyGroup();
        // Each file holds one bad value beside good ones, which are kept.
        QTest::newRow("unknown menu id") << "[HelperSettings]\ncurrentMenuId=7\n_penSize=9\n" + keys
                                         << QColor(Qt::red) << 9;
        QTest::newRow("pen size abc") << "[HelperSettings]\n_penSize=abc\n_penColor=#0000ff\n" + keys
                                      << QColor(Qt::blue) << 5;
        QTest::newRow("pen size 0") << "[HelperSettings]\n_penSize=0\n_penColor=#0000ff\n" + keys
                                    << QColor(Qt::blue) << 5;
        QTest::newRow("colour zzz") << "[HelperSettings]\n_penColor=zzz\n_penSize=9\n" + keys
                                    << QColor(Qt::red) << 9;
        QTest::newRow("negative alpha") << "[HelperSettings]\n_penAlpha=-5\n_penSize=9\n" + keys
                                        << QColor(Qt::red) << 9;
        QTest::newRow("unknown key name")
            << "[HelperSettings]\n_penSize=9\n" + defaultKeyGroup(QStringLiteral("altF2"), QStringLiteral("Alt+Foo"))
            << QColor(Qt::red) << 9;
        QTest::newRow("empty file") << QByteArray() << QColor(Qt::red) << 5;
        QTest::newRow("binary file") << binary << QColor(Qt::red) << 5;
        QTest::newRow("no hot-key group") << QByteArray("[HelperSettings]\n_penSize=9\n") << QColor(Qt::red) << 9;
        // Damaged files whose hot-key group lacks most keys: the keys keep
        // their defaults instead of being switched off.
        QByteArray noise;
        QRandomGenerator random(14);
        for (int i = 0; i < 3000; ++i)
            noise.append(char(random.bounded(256)));
        QTest::newRow("random bytes and two bad keys")
            << noise + "[HelperSettings\n_penSize=0\n_penColor=zzz\n_penAlpha=-5\n"
                       "[shortCut]\naltSpace=Ctrl+Ctrl+Ctrl+\nctrlM=\xff\xfe\n"
            << QColor(Qt::red) << 5;
        const QByteArray good = "[HelperSettings]\n_penSize=9\n" + keys;
        QTest::newRow("cut in the hot-key group") << good.left(good.indexOf("altM=Alt+M") + 7) << QColor(Qt::red) << 9;
    }

    // A damaged helper.ini starts the window with its menu, a pen that
    // draws and all 53 default keys; the next save writes a good file.
    void brokenFileStartsTheWindow()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, colour);
        QFETCH(int, size);
        w.reset();
        const QString path = HelperSettings::defaultPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        start();
        QTRY_VERIFY(XWindows::viewable(w->xMenu()));
        QCOMPARE(w->pen().color, colour);
        QCOMPARE(w->pen().size, size);
        QCOMPARE(w->pen().alpha, 255);
        QCOMPARE(w->pen().type, QStringLiteral("penPath"));
        QVERIFY(PageKit::strokeOn(w->currentScene(), {500, 500}, {700, 500}));
        QTRY_VERIFY(near(Screen::pixel(kStroke), colour, 10));

        const QStringList all = defaultSequences(false) + defaultSequences(true);
        {
            Holder probe;
            QVERIFY(probe.start(all));
            QCOMPARE(probe.refused(), all);
        }
        QVERIFY(press(m_focus.get(), "alt+F2"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));

        QVERIFY(w->saveSettings());
        QSettings written(path, QSettings::IniFormat);
        QCOMPARE(written.childGroups(), (QStringList{"HelperSettings", "shortCut"}));
        written.beginGroup(QStringLiteral("shortCut"));
        QCOMPARE(written.childKeys().size(), 53);
        for (const HotKeyDefaults::Key &key : HotKeyDefaults::keys())
            QCOMPARE(written.value(QLatin1String(key.name)).toString(), QLatin1String(key.sequence));
        written.endGroup();
        written.beginGroup(QStringLiteral("HelperSettings"));
        QCOMPARE(written.childKeys().size(), 14);
        QCOMPARE(written.value(QStringLiteral("currentMenuId")).toString(), QStringLiteral("0"));
        QCOMPARE(written.value(QStringLiteral("_penColor")).toString(), colour.name());
        QCOMPARE(written.value(QStringLiteral("_penSize")).toString(), QString::number(size));
        QCOMPARE(written.value(QStringLiteral("_penAlpha")).toString(), QStringLiteral("255"));
    }

    // Ctrl+S through the save dialog writes the pages to a *.lumo file,
    // Ctrl+O through the open dialog brings them back on the screen.
    void documentsThroughTheirDialogs_data() { withAndWithoutWindowManager(); }

    void documentsThroughTheirDialogs()
    {
        WindowManager windowManager;
        QVERIFY(startUnder(windowManager));
        draw(*w);
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QVERIFY(QDir().mkpath(desktop));
        const QString path = desktop + QStringLiteral("/lesson");
        {
            ModalWatch saving([&](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal))
                    typeAndReturn(path);
                else
                    XDoTool::key("Return");
            });
            QVERIFY(press(m_focus.get(), "ctrl+s"));
            QTRY_COMPARE_WITH_TIMEOUT(saving.titles, (QStringList{"保存文件到：", "操作提示"}), 20000);
            QCOMPARE(saving.texts, QStringList{"保存文件成功！"});
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        QFile saved(path + QStringLiteral(".lumo"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.startsWith("<?xml") && bytes.contains("pen"), bytes.left(300).constData());

        QVERIFY(press(m_focus.get(), "alt+d"));
        QTRY_VERIFY(!strokeShown());
        {
            ModalWatch opening([&](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal))
                    typeAndReturn(path + QStringLiteral(".lumo"));
            });
            QVERIFY(press(m_focus.get(), "ctrl+o"));
            QTRY_COMPARE_WITH_TIMEOUT(opening.titles, QStringList{"请选择要打开的文件："}, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(strokeShown(), 20000);
        }
        QCOMPARE(shapeCount(w->currentScene()), 1);
    }

    // Alt+P writes the screen as the teacher sees it; Alt+O places the
    // pictures chosen.
    void screenShotAndPictureImport_data() { withAndWithoutWindowManager(); }

    void screenShotAndPictureImport()
    {
        WindowManager windowManager;
        QVERIFY(startUnder(windowManager));
        draw(*w);
        w->actions()->run(QStringLiteral("whiteBoard"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), Qt::white));
        const QString shot = m_dir.filePath(QStringLiteral("board"));
        {
            ModalWatch saving([&](QWidget *) { typeAndReturn(shot); });
            QVERIFY(press(m_focus.get(), "alt+p"));
            QTRY_COMPARE_WITH_TIMEOUT(saving.titles, QStringList{"全屏截图文件另存为："}, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(shot + QStringLiteral(".png")), 20000);
        }
        QImage written;
        QTRY_VERIFY(written.load(shot + QStringLiteral(".png")));
        QCOMPARE(written.size(), QGuiApplication::primaryScreen()->size());
        QVERIFY(isRed(written.pixelColor(kStroke)));
        QVERIFY(near(written.pixelColor(kEmpty), Qt::white));

        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        const QString file = m_dir.filePath(QStringLiteral("blue.png"));
        QVERIFY(picture.save(file));
        {
            ModalWatch importing([&](QWidget *) { typeAndReturn(file); });
            QVERIFY(press(m_focus.get(), "alt+o"));
            QTRY_COMPARE_WITH_TIMEOUT(importing.titles, QStringList{"请选择要导入的图片："}, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(shapeCount(w->currentScene()), 2, 20000);
        }
        const QGraphicsItem *placed = nullptr;
        for (QGraphicsItem *item : w->currentScene()->items()) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType && item->boundingRect().width() > 150)
                placed = item;
        }
        QVERIFY(placed);
        const QPoint middle = w->view()->mapToGlobal(w->view()->mapFromScene(placed->sceneBoundingRect().center()));
        QTRY_VERIFY(near(Screen::pixel(middle), QColor(0, 0, 255)));
    }

    // Ctrl+M over a 10 x 10 red square: the magnifier beside the pointer
    // shows it as a red block twice as large, the default zoom.
    void magnifierEnlargesWhatLiesBelow()
    {
        QWidget square(m_desktop.get());
        square.setAutoFillBackground(true);
        QPalette red = square.palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        square.setPalette(red);
        square.setGeometry(95, 95, 10, 10);
        square.show();
        QCOMPARE(square.mapToGlobal(QPoint(0, 0)), QPoint(855, 295));
        QVERIFY(XDoTool::moveTo({850, 290}));
        QVERIFY(press(m_focus.get(), "ctrl+m"));
        const QWidget *magnifier = w->pointerFeatures()->magnifier();
        QTRY_VERIFY(XWindows::viewable(magnifier));
        // A move the mouse hook sees.
        QVERIFY(XDoTool::exec({"mousemove_relative", "--sync", "10", "10"}));
        const QRect area(870, 330, magnifier->width(), magnifier->height());
        QTRY_COMPARE(XWindows::geometry(xid(magnifier)), area);
        QRect block;
        const auto redBlock = [&] {
            const QImage shot = Screen::grab(area);
            block = QRect();
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (isRed(shot.pixelColor(x, y)))
                        block |= QRect(x, y, 1, 1);
                }
            }
            return block;
        };
        QTRY_VERIFY2(qAbs(redBlock().width() - 20) <= 2 && qAbs(block.height() - 20) <= 2,
                     qPrintable(QStringLiteral("red block %1x%2").arg(block.width()).arg(block.height())));
    }

    // The board colour chosen in the colour dialog.
    void chosenBoardColour()
    {
        ModalWatch modals([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QColorDialog *>(modal)) {
                dialog->setCurrentColor(QColor(0x33, 0x66, 0xcc));
                XDoTool::key("Return");
            }
        });
        QVERIFY(press(m_focus.get(), "ctrl+alt+c"));
        QTRY_VERIFY(near(Screen::pixel(kEmpty), QColor(0x33, 0x66, 0xcc)));
        QCOMPARE(modals.titles, QStringList{"请选择背景颜色:"});
        QCOMPARE(w->settings().text(SettingKey::bgColor), QStringLiteral("#3366cc"));
    }
};

// With --hold, the program is another X client holding the keys given
// until it is killed; it says which it got and which were pressed.
int holdKeys(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (int i = 2; i < argc; ++i) {
        const QString sequence = QString::fromUtf8(argv[i]);
        auto *shortcut = new QxtGlobalShortcut(&app);
        const bool held = shortcut->setShortcut(QKeySequence::fromString(sequence, QKeySequence::NativeText));
        printf("%s %s\n", held ? "held" : "refused", argv[i]);
        QObject::connect(shortcut, &QxtGlobalShortcut::activated, [sequence] {
            printf("fired %s\n", qPrintable(sequence));
            fflush(stdout);
        });
    }
    printf("ready\n");
    fflush(stdout);
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--hold") == 0)
        return holdKeys(argc, argv);
    QApplication app(argc, argv);
    TestHotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeys.moc"
