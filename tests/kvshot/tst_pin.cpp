/*
 * Qt Test cases that drive a PinWidget made from a generated pattern image: init builds and shows
 * a fresh pin at (100,100) before each case, and cleanup deletes it and waits until no toasts
 * remain. Most cases open the tool bar with toggleToolBar, choose a tool by clicking the button
 * named "tool" plus its number, then press, move and release over the pin. They compare the pin's
 * picture, converted to RGB32, with earlier snapshots, the source image, the clipboard or a saved
 * file. Some cases send real input through xdotool so that modifier keys pass through the X
 * server. Others replace the pin with one built from another image.
 */
#include "ShotFixture.h"
#include "XDoTool.h"
#include "SmallTmpfs.h"

#include "AnnotationToolBar.h"
#include "ToolKinds.h"
#include "PinWidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

// A pinned picture: its own tools with undo, its tool bar, and copying and
// saving its own picture with what was drawn on it.
class TestPin : public QObject
{
    Q_OBJECT

private slots:
    // The pin has no parent, so it is its own top-level window; waiting until it is exposed means
    // later clicks and grabs land on a mapped window.
    void init();
    void cleanup();
    void toolBarsShowTheirButtonsInOrder_data();
    void toolBarsShowTheirButtonsInOrder();
    void everyToolIsUndoneAndRedone_data();
    void everyToolIsUndoneAndRedone();
    void modifierKeysOnAPin_data();
    void modifierKeysOnAPin();
    void fastStrokesAreThinner();
    void partialRepaintsLeaveNoTrace_data();
    void partialRepaintsLeaveNoTrace();
    void copyEntryCopiesThePinWithItsDrawings();
    void saveWritesThePinWithItsDrawings();
    void saveOnAFullDiskKeepsTheOldFile_data();
    void saveOnAFullDiskKeepsTheOldFile();
    void smallPinKeepsEveryToolReachable();
    void toolBarEntryFollowsTheRealBar();
    void doubleClickCloses();

private:
    void drag(const QPoint &from, const QPoint &to);
    void click(const QString &button);

    // Kept so that cases can compare pixels with the picture the pin started from.
    QImage m_source;
    // A QPointer becomes null when a pin closes and deletes itself, as after the copy entry or a
    // double click, so cases can wait for that with isNull().
    QPointer<PinWidget> m_pin;
};

void TestPin::init()
{
    m_source = makePattern(QSize(400, 300));
    m_pin = new PinWidget(QPixmap::fromImage(m_source), nullptr);
    m_pin->move(100, 100);
    m_pin->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pin));
}

void TestPin::cleanup()
{
    // If the pin already deleted itself, data() is nullptr and deleting it does nothing. The wait
    // lets the next case start with no toasts left over.
    delete m_pin.data();
    QTRY_VERIFY_WITH_TIMEOUT(toastsGone(), 5000);
}

// One midpoint move between press and release gives the tool a path. For (40,40) to (150,90), the
// pointer passes (95,65).
void TestPin::drag(const QPoint &from, const QPoint &to)
{
    QTest::mousePress(m_pin, Qt::LeftButton, {}, from);
    QTest::mouseMove(m_pin, (from + to) / 2);
    QTest::mouseMove(m_pin, to);
    QTest::mouseRelease(m_pin, Qt::LeftButton, {}, to);
}

void TestPin::click(const QString &button)
{
    // Buttons are found by object name. The check fails with that name if the button is missing or
    // hidden, since clicking a hidden button would test nothing.
    QPushButton *b = m_pin->toolBar()->button(button);
    QVERIFY2(b && b->isVisible(), qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

static QImage rgb(const QPixmap &p)
{
    // All compared images are forced to one opaque format, so pictures, grabs and loaded files
    // compare by colour alone.
    return p.toImage().convertToFormat(QImage::Format_RGB32);
}

void TestPin::everyToolIsUndoneAndRedone_data()
{
    // Rows give a tool number and drag ends; the step and text rows use one point because a single
    // click places them.
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("pen, burnt in") << int(ToolKinds::Pen) << QPoint(40, 40) << QPoint(150, 90);
    QTest::newRow("rectangle") << int(ToolKinds::Rect) << QPoint(40, 40) << QPoint(150, 90);
    QTest::newRow("ellipse") << int(ToolKinds::Ellipse) << QPoint(40, 40) << QPoint(150, 90);
    QTest::newRow("arrow") << int(ToolKinds::Arrow) << QPoint(40, 40) << QPoint(150, 90);
    QTest::newRow("step") << int(ToolKinds::Step) << QPoint(60, 60) << QPoint(60, 60);
    QTest::newRow("mosaic") << int(ToolKinds::Mosaic) << QPoint(40, 40) << QPoint(150, 90);
    // Erases at (90,150), which lies on the pen stroke the case draws first from (60,150) to
    // (120,150).
    QTest::newRow("eraser over a pen stroke") << int(ToolKinds::Eraser) << QPoint(90, 150)
                                             << QPoint(90, 150);
    QTest::newRow("text") << int(ToolKinds::Text) << QPoint(40, 40) << QPoint(40, 40);
}

void TestPin::everyToolIsUndoneAndRedone()
{
    QFETCH(int, tool);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    // The tool bar must be visible, or click() fails its visibility check.
    m_pin->toggleToolBar();
    QVERIFY(m_pin->toolBar()->isVisible());
    // The eraser needs something to erase, so a pen stroke is drawn before the "before" snapshot;
    // undo must then bring back the stroke, not the bare source.
    if (tool == ToolKinds::Eraser) {
        click(QStringLiteral("tool%1").arg(ToolKinds::Pen));
        drag(QPoint(60, 150), QPoint(120, 150));
    }
    const QImage before = rgb(m_pin->picture());
    click(QStringLiteral("tool%1").arg(tool));
    if (tool == ToolKinds::Text) {
        // A click opens the text editor, "Hi" is typed into it, and choosing tool0 afterwards ends
        // the editing.
        QTest::mouseClick(m_pin, Qt::LeftButton, {}, from);
        QTRY_VERIFY(m_pin->textEditor()->isVisible());
        QTest::keyClicks(m_pin->textEditor(), QStringLiteral("Hi"));
        click(QStringLiteral("tool0"));
    } else {
        drag(from, to);
    }
    const QImage after = rgb(m_pin->picture());
    // Each tool must change the picture, or the undo and redo comparisons would prove nothing.
    QVERIFY(after != before);
    if (tool == ToolKinds::Eraser) // the picture the pin started with is back
        QCOMPARE(after.pixel(90, 150), m_source.pixel(90, 150));
    // Undo must give back exactly the snapshot taken before the tool acted, and redo exactly the
    // one taken after.
    click(QStringLiteral("undoButton"));
    QCOMPARE(rgb(m_pin->picture()), before);
    click(QStringLiteral("redoButton"));
    QCOMPARE(rgb(m_pin->picture()), after);
}

void TestPin::modifierKeysOnAPin_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    // The stroke starts at (50,50) and is released at (170,90); with shift the end keeps y=50,
    // giving a horizontal line.
    QTest::newRow("pen with shift: a horizontal line") << int(ToolKinds::Pen)
        << QStringList{"shift"} << "line (50,50)-(170,50) solid";
    // With ctrl the line runs from the first point to the release point (170,90), and alt makes it
    // dashed.
    QTest::newRow("pen with ctrl and alt: a dashed line to the last point")
        << int(ToolKinds::Pen) << QStringList{"ctrl", "alt"} << "line (50,50)-(170,90) dashed";
    QTest::newRow("rectangle with shift and alt: neither square nor dashed")
        << int(ToolKinds::Rect) << QStringList{"shift", "alt"} << "rect (50,50)-(170,90) solid hollow";
    QTest::newRow("rectangle with ctrl: filled") << int(ToolKinds::Rect)
        << QStringList{"ctrl"} << "rect (50,50)-(170,90) solid filled";
}

// A pin reads the held keys from every event, as they come through the X server.
void TestPin::modifierKeysOnAPin()
{
    QFETCH(int, tool);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    m_pin->toggleToolBar();
    click(QStringLiteral("tool%1").arg(tool));
    // xdotool works in screen coordinates, so each point in the pin is offset by the pin's global
    // origin.
    const QPoint origin = m_pin->mapToGlobal(QPoint(0, 0));
    auto at = [&](int x, int y) {
        return QStringList{"mousemove", QString::number(origin.x() + x), QString::number(origin.y() + y)};
    };
    QStringList gesture;
    for (const QString &key : keys)
        gesture << "keydown" << key;
    // The held keys go down before the press and come up after the release, all in one xdotool
    // call; the in-between points (90,100) and (130,60) make a free stroke differ from a line or a
    // snapped one.
    gesture << at(50, 50) << "mousedown" << "1" << at(90, 100) << at(130, 60) << at(170, 90) << "mouseup" << "1";
    for (const QString &key : keys)
        gesture << "keyup" << key;
    QVERIFY(XDoTool::exec(gesture));
    // Exactly one item must result. The case then waits until no modifier is held, so the next
    // case does not start with keys down.
    QTRY_COMPARE(m_pin->items().size(), 1);
    QTRY_COMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    const QSharedPointer<DrawItem> item = m_pin->items().first();
    QString found;
    if (auto line = item.dynamicCast<LineItem>()) {
        found = QStringLiteral("line (%1,%2)-(%3,%4) %5").arg(line->start().x()).arg(line->start().y())
                    .arg(line->end().x()).arg(line->end().y()).arg(line->isDashed() ? "dashed" : "solid");
    } else if (auto rect = item.dynamicCast<RectItem>()) {
        // rect() is read only after the item has been painted, so the string describes the item as
        // it stands after painting.
        QImage scratch(10, 10, QImage::Format_ARGB32);
        QPainter painter(&scratch);
        rect->paint(&painter); // a square flag would act here
        found = QStringLiteral("rect (%1,%2)-(%3,%4) %5 %6").arg(rect->rect().left()).arg(rect->rect().top())
                    .arg(rect->rect().right()).arg(rect->rect().bottom())
                    .arg(rect->isDashed() ? "dashed" : "solid").arg(rect->isFilled() ? "filled" : "hollow");
    }
    // An item that is neither a line nor a rectangle leaves found empty, and the comparison fails.
    QCOMPARE(found, expected);
}

// A fast pen move draws a thinner stroke than slow ones over the same length;
// moves shorter than 2 px add nothing.
void TestPin::fastStrokesAreThinner()
{
    m_pin->toggleToolBar();
    click(QStringLiteral("tool%1").arg(ToolKinds::Pen));
    // A wide pen makes the difference in thickness large enough to count.
    m_pin->toolBar()->findChild<QComboBox *>(QStringLiteral("widthCombo"))->setCurrentText(QStringLiteral("15px"));
    // Counts pixels that differ from the source in column x=100, within 10 px above and below y;
    // that count is the stroke's thickness there.
    auto inked = [this](int y) {
        const QImage image = rgb(m_pin->picture());
        int count = 0;
        for (int dy = -10; dy <= 10; ++dy)
            count += image.pixel(100, y + dy) != m_source.pixel(100, y + dy);
        return count;
    };
    QTest::mousePress(m_pin, Qt::LeftButton, {}, QPoint(70, 60));
    QTest::mouseMove(m_pin, QPoint(71, 60)); // under 2 px: nothing
    QCOMPARE(rgb(m_pin->picture()), m_source);
    // One 60 px jump is a fast move. The second stroke at y=160 reaches 130 in twelve 5 px moves
    // from 75, so it is slow; both strokes cross x=100.
    QTest::mouseMove(m_pin, QPoint(130, 60)); // 60 px at once
    QTest::mouseRelease(m_pin, Qt::LeftButton, {}, QPoint(130, 60));
    QTest::mousePress(m_pin, Qt::LeftButton, {}, QPoint(70, 160));
    for (int x = 75; x <= 130; x += 5)
        QTest::mouseMove(m_pin, QPoint(x, 160));
    QTest::mouseRelease(m_pin, Qt::LeftButton, {}, QPoint(130, 160));
    // On failure, the message shows both counts.
    QVERIFY2(inked(60) < inked(160), qPrintable(QStringLiteral("%1 vs %2").arg(inked(60)).arg(inked(160))));
}

namespace {

// Notes where the last press or move over a widget went.
class LastMove : public QObject
{
public:
    // Parented to the widget, so it goes away with it at the latest.
    LastMove(QWidget *widget, QPoint *at)
        : QObject(widget)
        , m_at(at)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Records the position of each press or move.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)
            *m_at = static_cast<QMouseEvent *>(event)->pos();
        // Returning false lets the event still reach the pin.
        return false;
    }

private:
    // Points at a QPoint that the caller owns and reads.
    QPoint *m_at;
};

} // namespace

void TestPin::partialRepaintsLeaveNoTrace_data()
{
    // Points in the pin and keys going down or up, the button held from the
    // first point on.
    QTest::addColumn<QStringList>("moves");
    // Each entry is either "x,y" in pin coordinates or "keydown"/"keyup" with a key name.
    QTest::newRow("free-hand stroke") << QStringList{"70,60", "140,90", "260,120", "150,200", "90,250"};
    // ctrl goes down mid-stroke, so the stroke turns into a line, and comes up again so that
    // free-hand drawing resumes.
    QTest::newRow("free-hand, a line with ctrl, free-hand again")
        << QStringList{"70,60", "200,40", "350,50", "keydown ctrl", "100,200", "keyup ctrl", "110,220", "90,250"};
    QTest::newRow("free-hand, then a line with ctrl")
        << QStringList{"70,60", "200,40", "350,50", "keydown ctrl", "100,200", "120,230"};
    QTest::newRow("a line moved about with ctrl")
        << QStringList{"keydown ctrl", "70,60", "350,80", "300,280", "40,200", "120,120"};
}

// Only what a pen move changed is repainted; what the screen shows must
// still equal a full repaint of the pin after every move, while the button
// is held.
void TestPin::partialRepaintsLeaveNoTrace()
{
    QFETCH(QStringList, moves);
    m_pin->toggleToolBar();
    click(QStringLiteral("tool%1").arg(ToolKinds::Pen));
    const QPoint origin = m_pin->mapToGlobal(QPoint(0, 0));
    // The picture inside its dashed frame, above the tool bar.
    const QRect inside(QPoint(1, 1), QPoint(m_source.width() - 3, m_pin->toolBar()->y() - 1));
    // (-1,-1) is in no row, so the first wait for a point cannot pass early.
    QPoint last(-1, -1);
    LastMove recorder(m_pin, &last);
    QStringList held;
    bool pressed = false;
    // Also when a comparison fails half-way: nothing stays held for the next case.
    const auto letGo = qScopeGuard([&] {
        if (pressed)
            XDoTool::release(XDoTool::pointer());
        for (const QString &key : held)
            XDoTool::exec({"keyup", key});
    });
    for (const QString &move : moves) {
        // Key entries go to xdotool as they are; held lists the keys still down, for the guard
        // above.
        if (move.startsWith(QLatin1String("key"))) {
            QVERIFY(XDoTool::exec(move.split(QLatin1Char(' '))));
            const QString key = move.section(QLatin1Char(' '), 1);
            if (move.startsWith(QLatin1String("keydown")))
                held << key;
            else
                held.removeAll(key);
            continue;
        }
        // Parses "x,y" into a point.
        const QPoint p(move.section(QLatin1Char(','), 0, 0).toInt(), move.section(QLatin1Char(','), 1, 1).toInt());
        // The first point presses the button there; later points move with the button held.
        QVERIFY(pressed ? XDoTool::moveTo(origin + p) : XDoTool::press(origin + p));
        pressed = true;
        // Painted after each move on its own, not with the next.
        QTRY_COMPARE(last, p);
        // The screen grab of the picture area must equal a full render of the pin; QTRY retries
        // until the screen has caught up.
        QTRY_COMPARE(Screen::grab(inside.translated(origin)),
                     m_pin->grab(inside).toImage().convertToFormat(QImage::Format_RGB32));
    }
}

// Delivers a context menu event at (10,10) straight to the widget, with no real right click.
static void openContextMenu(QWidget *w)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), w->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(w, &event);
}

void TestPin::copyEntryCopiesThePinWithItsDrawings()
{
    // The clipboard starts with text, so an image found there afterwards can only come from the
    // copy entry.
    QGuiApplication::clipboard()->setText(QStringLiteral("older"));
    m_pin->toggleToolBar();
    click(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(40, 40), QPoint(150, 90));
    const QImage drawn = rgb(m_pin->picture());
    // The rectangle's top edge runs along y=40 from x=40 to 150, so (100,40) lies on it.
    QCOMPARE(drawn.pixelColor(100, 40), QColor(Qt::red));

    // The entry is chosen before the menu opens, because sendEvent delivers the opening event and
    // returns only after it has been handled.
    chooseMenuEntry(QStringLiteral("复制图片"));
    openContextMenu(m_pin);
    QTRY_VERIFY(m_pin.isNull()); // it closes and is deleted
    // The clipboard image, read through the X server, must equal the picture including the
    // rectangle.
    QCOMPARE(XClip::image().convertToFormat(QImage::Format_RGB32), drawn);
}

void TestPin::saveWritesThePinWithItsDrawings()
{
    m_pin->toggleToolBar();
    click(QStringLiteral("tool%1").arg(ToolKinds::Step));
    QTest::mouseClick(m_pin, Qt::LeftButton, {}, QPoint(60, 60));
    const QImage drawn = rgb(m_pin->picture());
    QTemporaryDir dir;
    OfferedFile offered;
    // The dialog is answered with a name without a suffix and the png filter; the file is then
    // expected as pin.png.
    answerFileDialog(dir.filePath(QStringLiteral("pin")), QStringLiteral("Images (*.png)"), &offered);
    click(QStringLiteral("saveButton"));
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("pin.png"))));
    QCOMPARE(offered.title, QStringLiteral("保存图片"));
    QVERIFY(offered.proposedName.startsWith(QStringLiteral("lumo_")));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("pin.png"))).convertToFormat(QImage::Format_RGB32),
             drawn);
}

void TestPin::saveOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QSize>("size");
    // Each row pairs a pin size with whether its PNG exceeds 16 KB; a 30x20 slice of the pattern
    // stays below it, 400x300 of noise goes above.
    QTest::addColumn<bool>("large"); // above Qt's 16 KB write buffer
    QTest::newRow("pin below the write buffer") << QSize(30, 20) << false;
    QTest::newRow("pin above the write buffer") << QSize(400, 300) << true;
}

void TestPin::saveOnAFullDiskKeepsTheOldFile()
{
    QFETCH(QSize, size);
    QFETCH(bool, large);
    // A 16k tmpfs; the case is skipped when it cannot be mounted.
    SmallTmpfs disk("16k");
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.errorString()));
    delete m_pin.data();
    m_pin = new PinWidget(QPixmap::fromImage(large ? makeNoise(size) : m_source.copy(QRect(QPoint(), size))),
                          nullptr);
    m_pin->move(100, 100);
    m_pin->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pin));
    // Confirms each row really lands on its side of the 16 KB mark.
    QCOMPARE(pngSize(m_pin->picture().toImage()) > 16 * 1024, large);
    const QString file = disk.filePath(QStringLiteral("pin.png"));
    // An earlier file is written and closed before the disk is filled, so the failed save has
    // something to keep.
    const QByteArray old("the pin saved before");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), qint64(old.size()));
    }
    QVERIFY(disk.fill());

    answerFileDialog(file, QStringLiteral("Images (*.png)"));
    QStringList said;
    // Each message box shown is answered, and its text is added to said.
    QScopedPointer<QTimer> boxes(answerMessageBoxes(&said));
    emit m_pin->saveImage(); // the tool bar's save button and the menu entry
    QTRY_COMPARE(said.size(), 1);
    // Exactly one message must appear, and it must carry the system's no-space error text.
    QVERIFY2(said.first().contains(QStringLiteral("No space left on device")), qPrintable(said.first()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old contents must survive, and no other file may be left on the disk.
    QCOMPARE(f.readAll(), old);
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("pin.png")});
}

void TestPin::smallPinKeepsEveryToolReachable()
{
    delete m_pin.data();
    // A 40x30 pin is much smaller than its tool bar.
    m_pin = new PinWidget(QPixmap::fromImage(makePattern(QSize(40, 30))), nullptr);
    m_pin->move(100, 100);
    m_pin->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pin));
    m_pin->toggleToolBar();
    QVERIFY(m_pin->toolBar()->isVisible());
    const QRect pinArea = m_pin->rect();
    // Each push button, mapped into pin coordinates, must lie inside the pin's rectangle.
    for (QPushButton *b : m_pin->toolBar()->findChildren<QPushButton *>()) {
        const QRect inPin(b->mapTo(m_pin, QPoint(0, 0)), b->size());
        QVERIFY2(pinArea.contains(inPin), qPrintable(b->objectName()));
    }
    click(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    QCOMPARE(m_pin->tool(), int(ToolKinds::Rect));
    // Its own picture keeps the picture's size.
    QCOMPARE(m_pin->picture().size(), QSize(40, 30));
}

void TestPin::toolBarEntryFollowsTheRealBar()
{
    QCOMPARE(m_pin->toolBarEntryText(), QStringLiteral("显示工具条"));
    m_pin->toggleToolBar();
    QCOMPARE(m_pin->toolBarEntryText(), QStringLiteral("隐藏工具条"));
    // The close button hides the bar and resets the tool to 0, yet the entry text stays as it was
    // after the toggle; choosing that entry shows the bar again.
    click(QStringLiteral("closeButton"));
    QVERIFY(!m_pin->toolBar()->isVisible());
    QCOMPARE(m_pin->tool(), 0);
    QCOMPARE(m_pin->toolBarEntryText(), QStringLiteral("隐藏工具条"));
    chooseMenuEntry(QStringLiteral("隐藏工具条"));
    openContextMenu(m_pin);
    QTRY_VERIFY(m_pin->toolBar()->isVisible());
}

void TestPin::doubleClickCloses()
{
    m_pin->toggleToolBar();
    click(QStringLiteral("tool%1").arg(ToolKinds::Pen));
    // A double click closes the pin even while the pen tool is active.
    QTest::mouseDClick(m_pin, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_VERIFY(m_pin.isNull());
}

// The buttons of the capture's and the pin's tool bars, left to right, with
// their tool tips: the nine tools first, numbered as the host knows them.
void TestPin::toolBarsShowTheirButtonsInOrder_data()
{
    QTest::addColumn<int>("kind");
    // Each row gives the bar kind and a flat list of object name and tool tip pairs, in layout
    // order.
    QTest::addColumn<QStringList>("buttons"); // object name, then tool tip
    // The list shared by both kinds holds the tools tool0 to tool8, width and colour, a widget
    // with neither name nor tip, then undo and redo.
    const QStringList tools = {
        "tool0", "选择 / 拖拽已画图形",
        "tool1", "平滑画笔(支持真实压感/速度压感)：ctrl直线，alt虚线<br>shift水平或垂直线，可组合",
        "tool2", "矩形：ctrl实心，shift:正方形，alt虚线，可组合",
        "tool3", "圆形：ctrl实心，shift:正圆，alt虚线，可组合",
        "tool4", "箭头：shift水平或垂直箭头",
        "tool5", "标号",
        "tool6", "马赛克",
        "tool7", "橡皮擦 (双击清空所有Alt+D)",
        "tool8", "文本",
        "widthCombo", "选择画笔粗细",
        "colorButton", "选择画笔颜色",
        "", "",
        "undoButton", "撤消(Ctrl+Z)",
        "redoButton", "重做(Ctrl+Y)",
    };
    QTest::newRow("capture") << int(AnnotationToolBar::Kind::Capture)
                             << tools + QStringList{"pinButton", "在屏幕上钉住当前截图", "ocrButton", "提取选中区域文字",
                                                    "longShotButton", "长截图(Alt+S)", "saveButton", "保存为图片",
                                                    "copyButton", "复制截图(Ctrl+C)", "settingsButton", "",
                                                    "closeButton", "退出当前截图(Esc)"};
    QTest::newRow("pin") << int(AnnotationToolBar::Kind::Pin)
                         << tools + QStringList{"saveButton", "保存为图片", "closeButton", ""};
}

void TestPin::toolBarsShowTheirButtonsInOrder()
{
    QFETCH(int, kind);
    QFETCH(QStringList, buttons);
    // The bar is never shown; only its layout and signals are read.
    QWidget host;
    AnnotationToolBar bar(AnnotationToolBar::Kind(kind), &host);
    QStringList shown;
    // Walks the layout in order, recording each widget's name and tip.
    for (int i = 0; i < bar.layout()->count(); ++i) {
        const QWidget *w = bar.layout()->itemAt(i)->widget();
        shown << w->objectName() << w->toolTip();
    }
    QCOMPARE(shown, buttons);
    // A tool button tells its tool's number.
    QSignalSpy clicked(&bar, &AnnotationToolBar::toolClicked);
    // Clicking tool6 must emit toolClicked exactly once, carrying 6.
    bar.button(QStringLiteral("tool6"))->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), 6);
}

QTEST_MAIN(TestPin)
#include "tst_pin.moc"
