/*
 * Drives the capture overlay end to end on the test display, comparing every result with the known
 * pixels of the full-screen PatternWindow. initTestCase shows that window once and waits until the
 * screen really shows it. init then starts a fresh CaptureWidget for each test, and cleanup
 * deletes it. Each test either selects a region, draws and edits items, and copies, saves or pins
 * the result, or checks keys, mouse commands and repaints. Results are read back from the widget,
 * from the clipboard through XClip, from files, or from the screen through Screen. Events come
 * either from QTest straight to the widget or from XDoTool through the X server, which the overlay
 * grabs.
 */
#include "ShotFixture.h"
#include "SmallTmpfs.h"

#include "AnnotationToolBar.h"
#include "ToolKinds.h"
#include "CaptureWidget.h"
#include "PinWidget.h"
#include "ShotSettings.h"

#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

// The capture overlay on a private display: a window of known pixels is
// captured, a region selected and drawn on with real mouse and key events,
// and the result copied, saved and pinned.
class TestCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void overlayCoversScreenAndCopiesExactSelection();
    void freeFormSelectionIsTransparentOutside();
    void everyToolIsUndoneAndRedone_data();
    void everyToolIsUndoneAndRedone();
    void modifierKeysShapeTheItems_data();
    void modifierKeysShapeTheItems();
    void annotationsReachTheClipboard();
    void eraserDoubleClickClearsAll();
    void typedTextKeepsItsLines();
    void keysWorkAfterText();
    void keysTypedIntoTextStayThere();
    void colourDialog();
    void widthBoxShowsTheWidthInUse();
    void magnifierFlipsNearTheEdges_data();
    void magnifierFlipsNearTheEdges();
    void keyCommands_data();
    void keyCommands();
    void colourCodeUnderThePointerAtStart();
    void hotKeysActOnlyDuringCapture();
    void selectionDrags_data();
    void selectionDrags();
    void mouseCommands_data();
    void mouseCommands();
    void moveToolDragsItemsAndVertices();
    void restartGrabsTheScreenNotTheOverlay();
    void confirmationIsNoPartOfTheNextCapture_data();
    void confirmationIsNoPartOfTheNextCapture();
    void partialRepaintsLeaveNoTrace_data();
    void partialRepaintsLeaveNoTrace();
    void tabletHoverLeavesMouseStrokes();
    void saveAddsSuffixAndChecksTheWriter_data();
    void saveAddsSuffixAndChecksTheWriter();
    void saveOnAFullDiskKeepsTheOldFile_data();
    void saveOnAFullDiskKeepsTheOldFile();
    void pinShowsTheSelection();
    void fullScreenShotShowsNoOverlay_data();
    void fullScreenShotShowsNoOverlay();

private:
    // Drags out a region and then fails the test unless the overlay reports a selection and shows
    // its tool bar.
    void select(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {});
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {});
    void clickButton(const QString &name);
    // Gives the expected pixels of a screen area, read from the window's pattern image rather than
    // from the screen.
    QImage patternArea(const QRect &area) const { return m_pattern->pattern.copy(area); }
    // Converting to RGB32 lets pixmaps from the overlay be compared with the RGB32 pattern,
    // whatever format the pixmap had.
    static QImage rgb(const QPixmap &pixmap)
    {
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Created once in initTestCase and kept on screen for the whole run; every test compares
    // against its pattern.
    PatternWindow *m_pattern = nullptr;
    // A new widget is made in init and deleted in cleanup, so no test sees another's selection,
    // items or history.
    CaptureWidget *m_capture = nullptr;
};

void TestCapture::initTestCase()
{
    // The window covers the primary screen, so anything the overlay grabs or shows can be checked
    // pixel by pixel.
    m_pattern = new PatternWindow;
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern));
    const QRect probe(500, 300, 64, 64);
    // Waits until the X server really shows the pattern, probed in a 64 x 64 square, before any
    // test grabs the screen.
    QTRY_COMPARE(Screen::grab(probe), patternArea(probe));
}

void TestCapture::init()
{
    // A capture closed by the last test may still be leaving the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The whole screen must match the pattern again, so no window left over from the last test
    // gets into this capture.
    QTRY_VERIFY(Screen::grab(screen) == m_pattern->pattern);
    // A new overlay for each test, so earlier selections, items and undo steps cannot leak into
    // this one.
    m_capture = new CaptureWidget;
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    // The signal may already have fired inside startCapture; in that case waiting for it again
    // would time out.
    QVERIFY(started.count() == 1 || started.wait());
    QVERIFY(QTest::qWaitForWindowExposed(m_capture));
}

void TestCapture::cleanup()
{
    // Deleting the overlay ends any capture still running.
    delete m_capture;
    m_capture = nullptr;
    // A confirmation message from this test would otherwise still be on screen when the next test
    // compares the screen with the pattern.
    QTRY_VERIFY_WITH_TIMEOUT(toastsGone(), 5000);
}

void TestCapture::drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods)
{
    // The move to the midpoint gives the overlay motion between press and release, as a real drag
    // would.
    QTest::mousePress(m_capture, Qt::LeftButton, mods, from);
    QTest::mouseMove(m_capture, (from + to) / 2);
    QTest::mouseMove(m_capture, to);
    QTest::mouseRelease(m_capture, Qt::LeftButton, mods, to);
}

void TestCapture::select(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods)
{
    drag(from, to, mods);
    // A drag that fails to select stops the calling test here, before it goes on to use tools.
    QVERIFY(m_capture->hasSelection());
    QVERIFY(m_capture->toolBar()->isVisible());
}

void TestCapture::clickButton(const QString &name)
{
    // Tool bar buttons are found by object name, such as "tool3" or "copyButton"; an unknown name
    // fails with that name in the message.
    QPushButton *button = m_capture->toolBar()->button(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestCapture::overlayCoversScreenAndCopiesExactSelection()
{
    // The overlay must cover exactly the primary screen, and its frozen picture must equal the
    // pattern with no dimming in it.
    QCOMPARE(m_capture->geometry(), QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(rgb(m_capture->cleanShot()), m_pattern->pattern);

    // Real pointer events through the X server, which the overlay has grabbed.
    QVERIFY(XDoTool::exec({"mousemove", "100", "100", "mousedown", "1", "mousemove", "250", "200",
                        "mousemove", "400", "300", "mouseup", "1"}));
    // The X events reach the overlay asynchronously, so the selection is polled rather than
    // checked at once.
    QTRY_VERIFY(m_capture->hasSelection());
    // Corners are inclusive: pressing at (100,100) and releasing at (400,300) selects both end
    // pixels.
    QCOMPARE(m_capture->selection(), QRect(QPoint(100, 100), QPoint(400, 300)));

    clickButton(QStringLiteral("copyButton"));
    // Copying ends the capture and hides the overlay.
    QTRY_VERIFY(!m_capture->isCapturing());
    QVERIFY(!m_capture->isVisible());
    const QImage copied = XClip::image();
    // Inclusive corners give a picture one pixel larger than the drag: 400 - 100 + 1 = 301 wide
    // and 300 - 100 + 1 = 201 high.
    QCOMPARE(copied.size(), QSize(301, 201));
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), patternArea(QRect(100, 100, 301, 201)));
    // And it is what the screen shows there, read by another program.
    QTRY_COMPARE(Screen::imported(QRect(100, 100, 301, 201)), copied.convertToFormat(QImage::Format_RGB32));
}

void TestCapture::freeFormSelectionIsTransparentOutside()
{
    // Holding Ctrl while selecting switches to a free outline; the press and two moves trace a
    // triangle with corners (100,100), (400,100) and (400,400).
    QTest::mousePress(m_capture, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    QTest::mouseMove(m_capture, QPoint(400, 100));
    QTest::mouseMove(m_capture, QPoint(400, 400));
    QTest::mouseRelease(m_capture, Qt::LeftButton, Qt::ControlModifier, QPoint(400, 400));
    QVERIFY(m_capture->hasSelection());
    // The selection is the outline's bounding box, so the copied picture has that size and clears
    // the pixels outside the triangle.
    QVERIFY(m_capture->isFreeMode());

    // Ctrl+C copies the selection without any tool bar click.
    QTest::keyClick(m_capture, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(!m_capture->isCapturing());
    const QImage copied = XClip::image();
    QCOMPARE(copied.size(), m_capture->selection().size());
    QVERIFY(copied.hasAlphaChannel());
    // Near the lower-left corner of the box lies below the diagonal from (100,100) to (400,400),
    // outside the triangle, so it must be fully transparent.
    QCOMPARE(qAlpha(copied.pixel(5, copied.height() - 5)), 0); // below the diagonal
    const QPoint inside(copied.width() - 20, 20);
    // The pixel's alpha is forced to opaque before the comparison, because the pattern is opaque
    // RGB32.
    QCOMPARE(copied.pixel(inside) | 0xff000000,
             m_pattern->pattern.pixel(m_capture->selection().topLeft() + inside));
    QCOMPARE(qAlpha(copied.pixel(inside)), 255);
}

void TestCapture::everyToolIsUndoneAndRedone_data()
{
    // The tool is stored as an int so that tool numbers can also form button names such as
    // "tool%1".
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("pen") << int(ToolKinds::Pen) << QPoint(150, 150) << QPoint(300, 220);
    QTest::newRow("rectangle") << int(ToolKinds::Rect) << QPoint(150, 150) << QPoint(300, 220);
    QTest::newRow("ellipse") << int(ToolKinds::Ellipse) << QPoint(150, 150) << QPoint(300, 220);
    QTest::newRow("arrow") << int(ToolKinds::Arrow) << QPoint(150, 150) << QPoint(300, 220);
    QTest::newRow("step") << int(ToolKinds::Step) << QPoint(150, 150) << QPoint(150, 150);
    QTest::newRow("mosaic") << int(ToolKinds::Mosaic) << QPoint(150, 150) << QPoint(300, 220);
    // Clicking at (200,250) lands within the rectangle that the test draws first for this row.
    QTest::newRow("eraser over a rectangle") << int(ToolKinds::Eraser) << QPoint(200, 250)
                                             << QPoint(200, 250);
    QTest::newRow("text") << int(ToolKinds::Text) << QPoint(150, 150) << QPoint(150, 150);
}

void TestCapture::everyToolIsUndoneAndRedone()
{
    QFETCH(int, tool);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    select(QPoint(100, 100), QPoint(500, 400));
    // The eraser needs something to erase, so a rectangle is drawn and counted as the only item
    // before the reference picture is taken.
    if (tool == ToolKinds::Eraser) {
        clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
        drag(QPoint(180, 230), QPoint(260, 300));
        QCOMPARE(m_capture->items().size(), 1);
    }
    // Taken after the eraser's rectangle is drawn, so undoing the tool's action must return to
    // this picture, not to the bare pattern.
    const QImage before = rgb(m_capture->selectionPixmap());
    // The undo count before the tool acts: the action must add exactly one step.
    const int undoSteps = m_capture->history().undoCount();

    clickButton(QStringLiteral("tool%1").arg(tool));
    QCOMPARE(m_capture->tool(), tool);
    // Text is typed into an editor that appears where the click lands, and nothing becomes an item
    // until the text is committed.
    if (tool == ToolKinds::Text) {
        QTest::mouseClick(m_capture, Qt::LeftButton, {}, from);
        QTRY_VERIFY(m_capture->textEditor()->isVisible());
        QTest::keyClicks(m_capture->textEditor(), QStringLiteral("Hi"));
        // Clicking any tool button commits the text.
        clickButton(QStringLiteral("tool0")); // any tool button commits the text
    } else {
        drag(from, to);
    }
    const QImage after = rgb(m_capture->selectionPixmap());
    // Every tool has to change the selection's pixels, or undo and redo would prove nothing.
    QVERIFY(after != before);
    // Exactly one undo step per action, including a pen stroke made of many moves.
    QCOMPARE(m_capture->history().undoCount(), undoSteps + 1);

    // Ctrl+Z, Ctrl+Y and the undo button must restore the very same pixels, not just the same
    // number of items.
    QTest::keyClick(m_capture, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rgb(m_capture->selectionPixmap()), before);
    QTest::keyClick(m_capture, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rgb(m_capture->selectionPixmap()), after);
    clickButton(QStringLiteral("undoButton"));
    QCOMPARE(rgb(m_capture->selectionPixmap()), before);
}

void TestCapture::modifierKeysShapeTheItems_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    // The gesture ends at (270,190); Shift makes the rectangle square, so its side becomes 270 -
    // 150 = 120 and its bottom is 150 + 120 = 270.
    QTest::newRow("rectangle: ctrl, shift and alt")
        << int(ToolKinds::Rect) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)
        << "rect (150,150)-(270,270) dashed filled square";
    // With Shift the ellipse is bounded by the same 120 x 120 square.
    QTest::newRow("ellipse: shift") << int(ToolKinds::Ellipse) << int(Qt::ShiftModifier)
                                    << "ellipse (150,150)-(270,270) circle";
    // With Shift the arrow is kept horizontal: the end keeps x = 270 but takes the start's y =
    // 150.
    QTest::newRow("arrow: shift, horizontal") << int(ToolKinds::Arrow) << int(Qt::ShiftModifier)
                                              << "arrow (150,150)-(270,150)";
    // With Shift a pen stroke keeps only its two ends and is kept horizontal, like the arrow.
    QTest::newRow("pen: shift, two points") << int(ToolKinds::Pen) << int(Qt::ShiftModifier)
                                            << "pen (150,150)-(270,150)";
    // With Ctrl a pen stroke keeps only its first and last points and drops the ones in between.
    QTest::newRow("pen: ctrl, two points") << int(ToolKinds::Pen) << int(Qt::ControlModifier)
                                           << "pen (150,150)-(270,190)";
}

static QString describe(const QSharedPointer<DrawItem> &item)
{
    // Formats two corners as "(x1,y1)-(x2,y2)", so the expected strings in the data rows read as
    // coordinates.
    auto corners = [](const QPoint &a, const QPoint &b) {
        return QStringLiteral("(%1,%2)-(%3,%4)").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
    };
    QStringList words;
    // The casts are tried in order and the first match wins, so an item that casts to both
    // ArrowItem and LineItem is described as an arrow.
    if (auto r = item.dynamicCast<RectItem>()) {
        words << "rect" << corners(r->rect().topLeft(), r->rect().bottomRight());
        if (r->isDashed()) words << "dashed";
        if (r->isFilled()) words << "filled";
        if (r->isSquare()) words << "square";
    } else if (auto c = item.dynamicCast<CircleItem>()) {
        words << "ellipse" << corners(c->rect().topLeft(), c->rect().bottomRight());
        if (c->isDashed()) words << "dashed";
        if (c->isFilled()) words << "filled";
        if (c->isCircle()) words << "circle";
    } else if (auto a = item.dynamicCast<ArrowItem>()) {
        words << "arrow" << corners(a->start(), a->end());
    } else if (auto l = item.dynamicCast<LineItem>()) {
        words << "line" << corners(l->start(), l->end());
        if (l->isDashed()) words << "dashed";
    } else if (auto p = item.dynamicCast<PenItem>()) {
        words << "pen";
        // A stroke cut down to two points is described by its ends; any other stroke only by its
        // number of points.
        if (p->points().size() == 2)
            words << corners(p->points().first().pos.toPoint(), p->points().last().pos.toPoint());
        else
            words << QString::number(p->points().size());
        if (p->isDashed()) words << "dashed";
    }
    return words.join(QLatin1Char(' '));
}

// Modifier keys held while drawing: fill, square or circle, dashes, and
// strokes kept straight.
void TestCapture::modifierKeysShapeTheItems()
{
    QFETCH(int, tool);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    select(QPoint(100, 100), QPoint(500, 400));
    clickButton(QStringLiteral("tool%1").arg(tool));
    // Through the X server, so that every event carries the held keys.
    QStringList keys;
    // The keys are pressed through the X server in the order Ctrl, Shift, Alt, and released in the
    // same order after the gesture.
    if (modifiers & Qt::ControlModifier) keys << "ctrl";
    if (modifiers & Qt::ShiftModifier) keys << "shift";
    if (modifiers & Qt::AltModifier) keys << "alt";
    QStringList gesture;
    for (const QString &key : keys)
        gesture << "keydown" << key;
    // The pointer's path moves away from the straight line and back, so only the modifier rules
    // can make the result square, circular or straight.
    gesture << "mousemove" << "150" << "150" << "mousedown" << "1" << "mousemove" << "180" << "200"
            << "mousemove" << "230" << "160" << "mousemove" << "270" << "190" << "mouseup" << "1";
    for (const QString &key : keys)
        gesture << "keyup" << key;
    // All the X events go out in one call, so the keys are held for every mouse event of the drag.
    QVERIFY(XDoTool::exec(gesture));
    QTRY_COMPARE(m_capture->items().size(), 1);
    // Waits until the X server reports no held key, so a modifier still down cannot affect the
    // next test.
    QTRY_COMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    const QSharedPointer<DrawItem> item = m_capture->items().first();
    // Only rectangles and ellipses have the square or circle rule applied when painted, so only
    // they need this scratch painting.
    if (tool == ToolKinds::Rect || tool == ToolKinds::Ellipse) {
        // The square rule is applied when the item is first painted.
        QImage scratch(10, 10, QImage::Format_ARGB32);
        QPainter painter(&scratch);
        item->paint(&painter);
    }
    // One string covers shape, corners and style flags, so a single comparison checks all the
    // modifier effects at once.
    QCOMPARE(describe(item), expected);
}

void TestCapture::annotationsReachTheClipboard()
{
    select(QPoint(100, 100), QPoint(600, 400));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(150, 150), QPoint(250, 250));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Mosaic));
    // A press and release on the same point still lays down one mosaic block.
    drag(QPoint(350, 200), QPoint(350, 200));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Step));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(450, 200));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(520, 200));
    // Three items: the rectangle and the two step numbers. The mosaic is no item but still counts
    // as an undo step, so undoing everything takes four Ctrl+Z.
    QCOMPARE(m_capture->items().size(), 3);
    QCOMPARE(m_capture->items().at(1).staticCast<StepItem>()->number(), 1);
    QCOMPARE(m_capture->items().at(2).staticCast<StepItem>()->number(), 2);

    const QImage pristine = patternArea(QRect(100, 100, 501, 301));
    // Four Ctrl+Z undo the two steps, the mosaic and the rectangle, leaving exactly the untouched
    // pattern.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_capture, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rgb(m_capture->selectionPixmap()), pristine);
    // Redoing the four steps must bring back all three items.
    QVERIFY(m_capture->items().isEmpty());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_capture, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_capture->items().size(), 3);

    clickButton(QStringLiteral("copyButton"));
    QTRY_VERIFY(!m_capture->isCapturing());
    const QImage copied = XClip::image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied.size(), QSize(501, 301));
    const QColor red(Qt::red);
    // The default pen colour is red; (200,150) lies on the rectangle's top edge, at (100,50) in
    // the copied picture.
    QCOMPARE(copied.pixelColor(QPoint(200, 150) - QPoint(100, 100)), red); // rectangle's top edge
    QCOMPARE(copied.pixelColor(QPoint(200, 200) - QPoint(100, 100)),
             pristine.pixelColor(100, 100)); // its empty middle
    // An 11 x 11 mosaic block of one colour: that of its centre.
    const QColor block = pristine.pixelColor(QPoint(350, 200) - QPoint(100, 100));
    // Points 5 pixels either side of the click at (350,200) must both take the colour of the
    // centre pixel.
    QCOMPARE(copied.pixelColor(QPoint(345, 195) - QPoint(100, 100)), block);
    QCOMPARE(copied.pixelColor(QPoint(355, 205) - QPoint(100, 100)), block);
    // Both step discs (radius 14) in the pen colour.
    QCOMPARE(copied.pixelColor(QPoint(450 - 11, 200) - QPoint(100, 100)), red);
    QCOMPARE(copied.pixelColor(QPoint(520 + 11, 200) - QPoint(100, 100)), red);
}

void TestCapture::eraserDoubleClickClearsAll()
{
    select(QPoint(100, 100), QPoint(500, 400));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(150, 150), QPoint(200, 200));
    drag(QPoint(250, 250), QPoint(300, 300));
    QCOMPARE(m_capture->items().size(), 2);
    // The button is found by its name "tool7"; two clicks in a row count as a double click.
    QPushButton *eraser = m_capture->toolBar()->button(QStringLiteral("tool7"));
    QTest::mouseClick(eraser, Qt::LeftButton);
    // The second click clears every item, leaving the selection as pristine as the pattern.
    QTest::mouseClick(eraser, Qt::LeftButton);
    QVERIFY(m_capture->items().isEmpty());
    QCOMPARE(rgb(m_capture->selectionPixmap()), patternArea(QRect(100, 100, 401, 301)));
    // Clearing everything is a single undo step: one Ctrl+Z brings back both rectangles.
    QTest::keyClick(m_capture, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_capture->items().size(), 2);
}

// What is typed is drawn with the same line breaks: the editor grows with a
// long line instead of wrapping it.
void TestCapture::typedTextKeepsItsLines()
{
    // A wide region leaves room for the editor to grow along the long line.
    select(QPoint(100, 100), QPoint(900, 500));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Text));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(150, 150));
    QTextEdit *editor = m_capture->textEditor();
    QTRY_VERIFY(editor->isVisible());
    const QString longLine = QStringLiteral("A line much wider than the editor starts");
    QTest::keyClicks(editor, longLine);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("two"));
    QCOMPARE(editor->document()->lineCount(), 2);
    // The editor must be wider than the long line itself, so the line was never wrapped.
    QVERIFY(editor->width() > QFontMetrics(editor->font()).horizontalAdvance(longLine));
    const QRect area = editor->geometry();
    // The editor's pixels are grabbed while it is still shown, to be compared with the committed
    // text drawn in the same place.
    const QImage typed = rgb(m_capture->grab(area));

    clickButton(QStringLiteral("tool0"));
    QVERIFY(!editor->isVisible());
    const auto text = m_capture->items().last().dynamicCast<TextItem>();
    QVERIFY(text);
    QCOMPARE(text->text(), longLine + QStringLiteral("\ntwo"));
    // The committed text covers the pixels the editor showed, apart from its frame.
    const QImage drawn = rgb(m_capture->grab(area));
    // A 2 pixel margin on each side leaves out the editor's frame, which the committed text does
    // not draw.
    const QRect inner = QRect(QPoint(), typed.size()).adjusted(2, 2, -2, -2);
    int differing = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            differing += typed.pixel(x, y) != drawn.pixel(x, y);
    // Fewer than 1 % of the inner pixels may differ, which allows small differences in text
    // rendering between editor and item.
    QVERIFY2(differing < inner.width() * inner.height() / 100, qPrintable(QString::number(differing)));

    // Only spaces: no item and no undo step, and the editor is emptied all the same.
    const int steps = m_capture->history().undoCount();
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Text));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(150, 300));
    QTRY_VERIFY(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("   "));
    clickButton(QStringLiteral("tool0"));
    QVERIFY(!editor->isVisible());
    // The editor is emptied, so the spaces do not come back the next time it opens.
    QVERIFY(editor->toPlainText().isEmpty());
    QCOMPARE(m_capture->items().size(), 1);
    // No undo step: a text of spaces only adds nothing to the history.
    QCOMPARE(m_capture->history().undoCount(), steps);
}

// Once a text is committed the keyboard is the overlay's again: keys typed
// through the X server undo, redo and copy, and letters do not collect in
// the hidden editor.
void TestCapture::keysWorkAfterText()
{
    select(QPoint(100, 100), QPoint(700, 500));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Text));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(150, 150));
    QTextEdit *editor = m_capture->textEditor();
    QTRY_VERIFY(editor->hasFocus());
    // Typed through the X server, so the keys reach whichever widget holds the keyboard focus.
    QVERIFY(XDoTool::exec({"type", "Hi"}));
    QTRY_COMPARE(editor->toPlainText(), QStringLiteral("Hi"));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect)); // commits the text
    QCOMPARE(m_capture->items().size(), 1);

    // After the commit the letters x, y and z must neither reach the hidden editor nor act as
    // commands.
    QVERIFY(XDoTool::exec({"type", "xyz"}));
    QVERIFY(XDoTool::key("ctrl+z"));
    QTRY_VERIFY(m_capture->items().isEmpty());
    QVERIFY(XDoTool::key("ctrl+y"));
    QTRY_COMPARE(m_capture->items().size(), 1);
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Text));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(150, 300));
    QTRY_VERIFY(editor->isVisible());
    // An empty editor proves that "xyz" was not collected while the editor was hidden.
    QCOMPARE(editor->toPlainText(), QString()); // nothing typed before it opened
    clickButton(QStringLiteral("tool0"));
    QVERIFY(XDoTool::key("ctrl+c"));
    QTRY_VERIFY(!m_capture->isCapturing());
    // Ctrl+C copies the 601 x 401 selection, so the keyboard belongs to the overlay again.
    QCOMPARE(XClip::image().size(), QSize(601, 401));
}

// Keys typed into the text tool go into the text and nowhere else: capital
// letters and Shift leave the colour code's format as it was.
void TestCapture::keysTypedIntoTextStayThere()
{
    select(QPoint(100, 100), QPoint(700, 500));
    // A rectangle drawn before the text: it must survive the typing, which would not be so if a
    // key acted as a clear command.
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(450, 350), QPoint(600, 450));
    QCOMPARE(m_capture->items().size(), 1);
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Text));
    QTest::mouseClick(m_capture, Qt::LeftButton, {}, QPoint(150, 150));
    QTextEdit *editor = m_capture->textEditor();
    QTRY_VERIFY(editor->hasFocus());
    // The capital H and W are typed with Shift held, and a lone Shift press follows.
    QVERIFY(XDoTool::exec({"type", "Hello World"}));
    QVERIFY(XDoTool::key("shift"));
    QTRY_COMPARE(editor->toPlainText(), QStringLiteral("Hello World"));
    // No typed key may end the capture, as C alone would outside the editor.
    QVERIFY(m_capture->isCapturing());
    // Still one item, the rectangle: the text is not committed and nothing was cleared while
    // typing.
    QCOMPARE(m_capture->items().size(), 1);
    clickButton(QStringLiteral("tool0")); // commits the text
    QCOMPARE(m_capture->items().size(), 2);

    // C copies the colour under the pointer as it did before the text.
    const QColor under = m_pattern->pattern.pixelColor(300, 200);
    QVERIFY(XDoTool::exec({"mousemove", "300", "200"}));
    QTRY_COMPARE(m_capture->mapFromGlobal(QCursor::pos()), QPoint(300, 200));
    QVERIFY(XDoTool::key("c"));
    QTRY_VERIFY(!m_capture->isCapturing());
    // The upper-case hex code shows that C alone still gives that format, not the rgb form that
    // Shift+C gives.
    QCOMPARE(XClip::text(), under.name().toUpper());
}

// The colour button: a cancelled dialog changes nothing, a chosen colour
// draws the next items.
void TestCapture::colourDialog()
{
    select(QPoint(100, 100), QPoint(500, 400));
    QString title;
    // The colour dialog is opened twice: first cancelled, then accepted.
    for (const bool accept : {false, true}) {
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, timer, [timer, &title, accept] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Each timer answers one dialog only and is then deleted, so the next round needs its
            // own timer.
            timer->deleteLater();
            timer->stop();
            title = dialog->windowTitle();
            dialog->setCurrentColor(Qt::blue);
            // The answer is queued so that it takes effect once the dialog's own event loop is
            // running.
            QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject", Qt::QueuedConnection);
        });
        timer->start();
        clickButton(QStringLiteral("colorButton"));
        QCOMPARE(title, QStringLiteral("选择颜色"));
        // Red is the default pen colour; a cancelled dialog must leave it, even though blue was
        // set in the dialog.
        QCOMPARE(m_capture->penColor(), accept ? QColor(Qt::blue) : QColor(Qt::red));
    }
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(150, 150), QPoint(250, 250));
    QCOMPARE(m_capture->items().first()->color(), QColor(Qt::blue));
    // The overlay still holds the keyboard after the dialog.
    QTRY_VERIFY(m_capture->isInputGrabbed());
}

// The width chosen in the settings is the one the box shows, whole, and
// its list shows every entry whole, the hovered one readable.
void TestCapture::widthBoxShowsTheWidthInUse()
{
    // The width is written to the stored settings, then the overlay is made to read them again.
    ShotSettings stored = ShotSettings::load();
    stored.defaultWidth = QStringLiteral("12px");
    stored.save();
    // A widget that already exists must pick up the changed settings, not just one built after the
    // change.
    m_capture->loadSettings(); // as after the floating button's settings dialog
    select(QPoint(100, 100), QPoint(700, 500));
    auto *box = m_capture->toolBar()->findChild<QComboBox *>(QStringLiteral("widthCombo"));
    QVERIFY(box);
    QCOMPARE(box->currentText(), QStringLiteral("12px"));
    QCOMPARE(m_capture->penWidth(), 12);
    // The style computes the box's text field from this option, so its width shows whether "12px"
    // fits without being cut off.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    // The field must be at least as wide as the text "12px" in the box's own font.
    QVERIFY2(field.width() >= box->fontMetrics().horizontalAdvance(QStringLiteral("12px")),
             qPrintable(QString::number(field.width())));

    // Opened with a real click, the list shows the entry in use under the
    // pointer, readable on the screen; so is every other entry.
    const QPoint middle(box->mapToGlobal(box->rect().center()));
    // Opened with a real click at the centre of the box, as a user would open it.
    QVERIFY(XDoTool::exec({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click", "1"}));
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    // The popup list is a window of its own, which has to be exposed before its pixels can be read
    // from the screen.
    QTRY_VERIFY(QTest::qWaitForWindowExposed(list->window()));
    const auto readable = [list](int entry) {
        // Inside the row's frame, if it has one: the row's own colour is what
        // most of it shows, the text is what stands out from it.
        const QRect row = list->visualRect(list->model()->index(entry, 0));
        // The row is clipped to the popup's window, so rows scrolled out of sight are measured
        // only where they show.
        const QRect popup(list->window()->mapToGlobal(QPoint()), list->window()->size());
        const QRect onScreen = QRect(list->viewport()->mapToGlobal(row.topLeft()), row.size()) & popup;
        // A 3 pixel inset skips any frame drawn around the row.
        const QImage shown = Screen::grab(onScreen.adjusted(3, 3, -3, -3));
        QHash<QRgb, int> counts;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ++counts[shown.pixel(x, y)];
        // The most frequent colour in the row is taken as its background; the starting key has a
        // count of zero until some colour is found.
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        // Counts pixels whose grey level differs from the background's by more than 90, which is
        // what makes text stand out.
        int contrasting = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                contrasting += qAbs(qGray(shown.pixel(x, y)) - qGray(background)) > 90;
        return contrasting;
    };
    // The row that holds "12px", the width in use, must be the current one.
    const int twelve = box->findText(QStringLiteral("12px"));
    QTRY_COMPARE(list->currentIndex().row(), twelve);
    const QRect row = list->visualRect(list->model()->index(twelve, 0));
    // The row must be wider than the text by 6 pixels, leaving room for the 3 pixel inset on each
    // side.
    QVERIFY2(row.width() >= list->fontMetrics().horizontalAdvance(QStringLiteral("12px")) + 6,
             qPrintable(QString::number(row.width())));
    // Every entry needs more than 10 contrasting pixels; the failure message gives the entry's
    // text and its count.
    for (int entry = 0; entry < box->count(); ++entry)
        QTRY_VERIFY2(readable(entry) > 10, qPrintable(box->itemText(entry) + QLatin1Char(' ')
                                                      + QString::number(readable(entry))));
    // Escape closes the list so that the popup is gone before cleanup.
    QTest::keyClick(list, Qt::Key_Escape);
}

void TestCapture::magnifierFlipsNearTheEdges_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("box"); // top-left of the 140 x 80 magnifier
    // Normally the magnifier's top-left corner is 15 pixels right of and below the pointer:
    // (400,300) gives (415,315).
    QTest::newRow("right and below") << QPoint(400, 300) << QPoint(415, 315);
    // Flipped left, the box's left side is 155 = 140 + 15 pixels left of the pointer, so its right
    // side ends 15 pixels before it.
    QTest::newRow("within 154 px of the right: flips left") << QPoint(1766, 300) << QPoint(1766 - 155, 315);
    QTest::newRow("155 px from the right stays") << QPoint(1765, 300) << QPoint(1765 + 15, 315);
    // Flipped up, the box's top is 130 pixels above the pointer: 951 - 130 = 821.
    QTest::newRow("within 128 px of the bottom: flips up") << QPoint(400, 951) << QPoint(415, 951 - 130);
    QTest::newRow("129 px from the bottom stays") << QPoint(400, 950) << QPoint(415, 950 + 15);
}

// The white frame of the magnifier is where the pointer leaves room for it.
void TestCapture::magnifierFlipsNearTheEdges()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, box);
    QTest::mouseMove(m_capture, pointer);
    // The overlay's own rendering, taken at once, with no wait for the screen.
    const QImage shown = m_capture->grab().toImage();
    QCOMPARE(shown.pixelColor(box + QPoint(30, 0)), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(box + QPoint(0, 30)), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(box + QPoint(139, 60)), QColor(Qt::white));
    // Three points on the top, left and right sides of the frame must be white, and a point 3
    // pixels above the top side must not be, which pins the exact position.
    QVERIFY(shown.pixelColor(box + QPoint(30, -3)) != QColor(Qt::white));
}

void TestCapture::keyCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expectedText"); // empty: the selection's picture
    const QPoint cursor(300, 200);
    // Built from the screen's size, this pattern has the same pixels as the window, so it gives
    // the colour under the pointer at (300,200).
    const QColor c = makePattern(QGuiApplication::primaryScreen()->size()).pixelColor(cursor);
    QTest::newRow("ctrl+c copies the selection")
        << int(Qt::Key_C) << int(Qt::ControlModifier) << QString();
    QTest::newRow("c copies the colour code")
        << int(Qt::Key_C) << int(Qt::NoModifier) << c.name().toUpper();
    QTest::newRow("shift+c copies it as rgb")
        << int(Qt::Key_C) << int(Qt::ShiftModifier)
        << QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

void TestCapture::keyCommands()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expectedText);
    select(QPoint(100, 100), QPoint(400, 300));
    QTest::mouseMove(m_capture, QPoint(300, 200));
    // Each row presses one key with its modifiers over the same selection and pointer position.
    QTest::keyClick(m_capture, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!m_capture->isCapturing());
    // An empty expected text means that the picture of the selection must be on the clipboard.
    if (expectedText.isEmpty()) {
        QCOMPARE(XClip::image().convertToFormat(QImage::Format_RGB32),
                 patternArea(QRect(100, 100, 301, 201)));
    } else {
        QCOMPARE(XClip::text(), expectedText);
    }
}

// A capture that starts under a resting pointer reads the colour there, and
// Ctrl+C without a selection copies it like C.
void TestCapture::colourCodeUnderThePointerAtStart()
{
    // Escape ends the capture started by init, so the next capture can start under a pointer that
    // rests in a known place.
    QTest::keyClick(m_capture, Qt::Key_Escape);
    const QPoint pointer(700, 450);
    // The pointer moves before the capture starts, so the colour must be read without any mouse
    // event.
    QCursor::setPos(pointer);
    QTRY_COMPARE(QCursor::pos(), pointer);
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    // Without a selection Ctrl+C copies the colour code, as C does.
    QTest::keyClick(m_capture, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(!m_capture->isCapturing());
    QCOMPARE(XClip::text(),
             m_pattern->pattern.pixelColor(pointer).name().toUpper());
}

void TestCapture::hotKeysActOnlyDuringCapture()
{
    select(QPoint(100, 100), QPoint(400, 300));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(150, 150), QPoint(200, 200));
    QTest::keyClick(m_capture, Qt::Key_Escape);
    // Escape ends the capture, but the rectangle stays among the items, which is what the checks
    // below use.
    QVERIFY(!m_capture->isCapturing());

    // A known text on the clipboard shows whether the copy hot key wrote anything.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    m_capture->onHotKey(CaptureWidget::HotKeyCopy);
    m_capture->onHotKey(CaptureWidget::HotKeyClear);
    // Outside a capture the hot keys change nothing: the clipboard keeps its text and the item
    // stays.
    QCOMPARE(XClip::text(), QStringLiteral("sentinel"));
    // The rectangle is still there, so the clear hot key did nothing either.
    QCOMPARE(m_capture->items().size(), 1);

    // During a capture they work, also when they arrive as plain keys.
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    select(QPoint(100, 100), QPoint(400, 300));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(150, 150), QPoint(200, 200));
    // Alt+D as a plain key event clears the drawn items during a capture.
    QTest::keyClick(m_capture, Qt::Key_D, Qt::AltModifier);
    QVERIFY(m_capture->items().isEmpty());
    // Alt+C copies the 301 x 201 selection and ends the capture.
    QTest::keyClick(m_capture, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!m_capture->isCapturing());
    QCOMPARE(XClip::image().size(), QSize(301, 201));
}

void TestCapture::selectionDrags_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("items");
    const int move = ToolKinds::Move;
    const int rect = ToolKinds::Rect;
    // Moving from (350,350) to (20,20) would put the top-left corner at -130, so it stops at 0 and
    // the size stays 201 x 201.
    QTest::newRow("move stops at the screen's edge")
        << move << QPoint(350, 350) << QPoint(20, 20) << QRect(0, 0, 201, 201) << 0;
    // The selection moves by the drag, (+50,+20), from (200,200) to (250,220).
    QTest::newRow("move inside") << move << QPoint(300, 300) << QPoint(350, 320)
                                 << QRect(250, 220, 201, 201) << 0;
    // The press is on the bottom-right corner, which follows the pointer while the top-left corner
    // stays.
    QTest::newRow("bottom-right handle") << move << QPoint(400, 400) << QPoint(500, 450)
                                         << QRect(QPoint(200, 200), QPoint(500, 450)) << 0;
    // Dragging the left edge past the right one swaps them, so the region spans from the old right
    // edge at 400 to the pointer at 500.
    QTest::newRow("left edge across the right one")
        << move << QPoint(200, 300) << QPoint(500, 300) << QRect(QPoint(400, 200), QPoint(500, 400)) << 0;
    // The drag leaves a region only 6 pixels wide, from 200 to 205, and it is dropped: no
    // selection and no tool bar.
    QTest::newRow("too small after resizing: dropped")
        << move << QPoint(400, 400) << QPoint(205, 300) << QRect() << 0;
    // A press just inside the left edge with a drawing tool draws rather than resizes: the
    // pre-drawn rectangle and this one make 2 items.
    QTest::newRow("drawing tool on a handle inside: draws")
        << rect << QPoint(205, 300) << QPoint(300, 350) << QRect(200, 200, 201, 201) << 2;
    // A press outside the region starts a new region from (190,300) to (150,250), 41 x 51 with
    // inclusive corners, and drops the items.
    QTest::newRow("drawing tool outside: a new region, drawings gone")
        << rect << QPoint(190, 300) << QPoint(150, 250) << QRect(150, 250, 41, 51) << 0;
}

void TestCapture::selectionDrags()
{
    QFETCH(int, tool);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    QFETCH(int, items);
    // Every row starts from the same 201 x 201 region.
    select(QPoint(200, 200), QPoint(400, 400));
    if (tool != ToolKinds::Move) {
        clickButton(QStringLiteral("tool%1").arg(tool));
        drag(QPoint(250, 250), QPoint(300, 300));
    }
    // The drag under test, made with the Move tool or with the tool chosen above.
    drag(from, to);
    QCOMPARE(m_capture->selection(), expected);
    // A null expected rectangle means that no selection may remain, and then the tool bar must be
    // hidden as well.
    QCOMPARE(m_capture->hasSelection(), !expected.isNull());
    QCOMPARE(m_capture->toolBar()->isVisible(), !expected.isNull());
    QCOMPARE(m_capture->items().size(), items);
}

// The main program picks up what a double click copies; a right click
// before any region copies the colour under the pointer.
void TestCapture::mouseCommands_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("double click copies the region") << true;
    QTest::newRow("right click without a region copies the colour") << false;
}

void TestCapture::mouseCommands()
{
    QFETCH(bool, doubleClick);
    const QPoint at(300, 200);
    // An older clipboard text, so only something the command writes can pass the checks below.
    QGuiApplication::clipboard()->setText(QStringLiteral("older"));
    if (doubleClick) {
        select(QPoint(100, 100), QPoint(400, 300));
        // The double click is inside the region.
        QTest::mouseDClick(m_capture, Qt::LeftButton, {}, at);
    } else {
        QTest::mouseMove(m_capture, at);
        // The pointer moves first so that the overlay knows where the right click is.
        QTest::mouseClick(m_capture, Qt::RightButton, {}, at);
    }
    QTRY_VERIFY(!m_capture->isCapturing());
    QVERIFY(!m_capture->isVisible());
    if (doubleClick) {
        QCOMPARE(XClip::image().convertToFormat(QImage::Format_RGB32),
                 patternArea(QRect(100, 100, 301, 201)));
    } else {
        QCOMPARE(XClip::text(),
                 m_pattern->pattern.pixelColor(at).name().toUpper());
        // A colour copied with the right button leaves no confirmation message on screen.
        QVERIFY(toastsGone());
    }
}

void TestCapture::moveToolDragsItemsAndVertices()
{
    // An item under the press moves; the region stays.
    select(QPoint(100, 100), QPoint(500, 400));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Rect));
    drag(QPoint(150, 150), QPoint(250, 250));
    clickButton(QStringLiteral("tool0"));
    // The press at (200,200) lands on the rectangle, so the rectangle moves by (+60,+30) while the
    // region stays.
    drag(QPoint(200, 200), QPoint(260, 230));
    const auto rect = m_capture->items().first().staticCast<RectItem>();
    // The rectangle from (150,150) to (250,250) moved by (+60,+30) spans (210,180) to (310,280).
    QCOMPARE(rect->rect(), QRect(QPoint(210, 180), QPoint(310, 280)));
    QCOMPARE(m_capture->selection(), QRect(QPoint(100, 100), QPoint(500, 400)));
    // Moving an item is undoable and puts it back where it was.
    QTest::keyClick(m_capture, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_capture->items().first().staticCast<RectItem>()->rect(),
             QRect(QPoint(150, 150), QPoint(250, 250)));

    // A vertex of a free outline follows the pointer, and the region with it.
    QTest::keyClick(m_capture, Qt::Key_Escape);
    // Started directly in free mode, so a plain drag without Ctrl traces an outline.
    m_capture->startFreeCapture();
    QTRY_VERIFY(m_capture->isCapturing());
    QTest::mousePress(m_capture, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(m_capture, QPoint(400, 100));
    QTest::mouseMove(m_capture, QPoint(400, 400));
    QTest::mouseRelease(m_capture, Qt::LeftButton, {}, QPoint(400, 400));
    QVERIFY(m_capture->isFreeMode());
    // The region's bottom-right corner is at (399,399), one pixel inside the last vertex at
    // (400,400).
    QCOMPARE(m_capture->selection(), QRect(QPoint(100, 100), QPoint(399, 399)));
    // The press at (405,395) is near enough to the vertex at (400,400) to take hold of it; the
    // region then grows to match.
    drag(QPoint(405, 395), QPoint(600, 500));
    QCOMPARE(m_capture->selection(), QRect(QPoint(100, 100), QPoint(599, 499)));
}

void TestCapture::restartGrabsTheScreenNotTheOverlay()
{
    select(QPoint(100, 100), QPoint(400, 300));
    // A pointer outside the selection keeps the overlay's dimmed surroundings on screen at
    // (900,700).
    QTest::mouseMove(m_capture, QPoint(800, 600));
    // The dimmed overlay is what the screen shows now.
    QTRY_VERIFY(Screen::grab(QRect(900, 700, 8, 8)) != patternArea(QRect(900, 700, 8, 8)));
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    // Starting again while the overlay is shown must grab the real screen, not the overlay itself.
    QVERIFY(started.wait());
    QVERIFY(!m_capture->hasSelection());
    // The new frozen picture must be the pattern without dimming, and the old selection must be
    // gone.
    QCOMPARE(rgb(m_capture->cleanShot()), m_pattern->pattern);
}

// The message that confirms a copy is still on the screen when the next
// capture starts: the frozen picture holds the desktop without it.
void TestCapture::confirmationIsNoPartOfTheNextCapture_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("picture copied") << QStringLiteral("copy");
    QTest::newRow("colour code copied") << QStringLiteral("colour");
}

void TestCapture::confirmationIsNoPartOfTheNextCapture()
{
    QFETCH(QString, how);
    if (how == QLatin1String("copy")) {
        select(QPoint(100, 100), QPoint(400, 300));
        clickButton(QStringLiteral("copyButton"));
    } else {
        QTest::mouseMove(m_capture, QPoint(700, 500));
        QTest::keyClick(m_capture, Qt::Key_C);
    }
    QVERIFY(!m_capture->isCapturing());
    // The last visible top-level widget named "toast" is taken as the confirmation message.
    QWidget *toast = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("toast") && w->isVisible())
            toast = w;
    QVERIFY(toast);
    const QRect shown = toast->frameGeometry();
    // Waits until the message actually shows on screen, so a grab taken now would see it.
    QTRY_VERIFY(Screen::grab(shown) != patternArea(shown));
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    // Where the message shows, the new frozen picture must still hold the pattern's pixels.
    QCOMPARE(rgb(m_capture->cleanShot()).copy(shown), patternArea(shown));
}

void TestCapture::partialRepaintsLeaveNoTrace_data()
{
    QTest::addColumn<int>("tool"); // -1: no selection yet
    QTest::addColumn<bool>("release");
    QTest::newRow("magnifier following the pointer") << -1 << false;
    QTest::newRow("selection being dragged") << -2 << false;
    QTest::newRow("pen stroke") << int(ToolKinds::Pen) << false;
    QTest::newRow("rectangle being dragged") << int(ToolKinds::Rect) << false;
    QTest::newRow("arrow being dragged") << int(ToolKinds::Arrow) << false;
    QTest::newRow("mosaic stroke") << int(ToolKinds::Mosaic) << true;
    QTest::newRow("selection moved") << int(ToolKinds::Move) << true;
}

// Only what changed is repainted; what the screen shows must still equal a
// full repaint of the overlay.
void TestCapture::partialRepaintsLeaveNoTrace()
{
    QFETCH(int, tool);
    QFETCH(bool, release);
    // The path makes jumps of different sizes, and (1850,1000) lies near the bottom-right corner
    // of the screen, so old and new positions may be far apart.
    const QVector<QPoint> path = {{300, 300}, {340, 320}, {420, 380}, {520, 300}, {480, 260},
                                  {1850, 1000}, {600, 350}};
    // -1 only moves the pointer; -2 drags from (250,250) with no selection; a tool number draws
    // inside a selection made first.
    if (tool == -1) {
        for (const QPoint &p : path)
            QTest::mouseMove(m_capture, p);
    } else {
        QPoint start(250, 250);
        // Only the rows with a tool make a selection and choose that tool.
        if (tool >= 0) {
            select(QPoint(200, 200), QPoint(700, 500));
            clickButton(QStringLiteral("tool%1").arg(tool));
            start = QPoint(300, 260);
        }
        QTest::mousePress(m_capture, Qt::LeftButton, {}, start);
        for (const QPoint &p : path)
            QTest::mouseMove(m_capture, tool >= 0 ? QPoint(qMin(p.x(), 690), qMin(p.y(), 490)) : p);
        if (release)
            QTest::mouseRelease(m_capture, Qt::LeftButton, {}, QPoint(600, 350));
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A full repaint of the overlay, rendered now, is the reference for what the screen must show.
    const QImage full = m_capture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The screen lags behind the widget, so the comparison is retried until the partial repaints
    // have reached it.
    QTRY_COMPARE(Screen::grab(screen), full);
    // Rows tested while the button is still down release it here, so no drag outlives the test.
    if (!release)
        QTest::mouseRelease(m_capture, Qt::LeftButton, {}, QPoint(600, 350));
}

static void sendTablet(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::MouseButtons buttons)
{
    // Pressure 0.5 while a button is held and 0 otherwise; a move carries no button, presses and
    // releases carry the left one.
    QTabletEvent event(type, pos, w->mapToGlobal(pos.toPoint()), QTabletEvent::Stylus,
                       QTabletEvent::Pen, buttons ? 0.5 : 0.0, 0, 0, 0, 0, 0, Qt::NoModifier, 1,
                       type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
    QApplication::sendEvent(w, &event);
}

void TestCapture::tabletHoverLeavesMouseStrokes()
{
    select(QPoint(100, 100), QPoint(500, 400));
    clickButton(QStringLiteral("tool%1").arg(ToolKinds::Pen));
    // A pen hovering over the overlay, then a stroke with the mouse.
    sendTablet(m_capture, QEvent::TabletMove, QPointF(200, 200), Qt::NoButton);
    drag(QPoint(150, 150), QPoint(300, 250));
    QCOMPARE(m_capture->items().size(), 1);

    // A pen-tip stroke: one item, one undo step back to the mouse stroke.
    const QImage withMouseStroke = rgb(m_capture->selectionPixmap());
    // Press, two moves and release make one pen stroke from the pen tip.
    sendTablet(m_capture, QEvent::TabletPress, QPointF(200, 300), Qt::LeftButton);
    sendTablet(m_capture, QEvent::TabletMove, QPointF(260, 320), Qt::LeftButton);
    sendTablet(m_capture, QEvent::TabletMove, QPointF(330, 340), Qt::LeftButton);
    sendTablet(m_capture, QEvent::TabletRelease, QPointF(330, 340), Qt::NoButton);
    QCOMPARE(m_capture->items().size(), 2);
    const auto stroke = m_capture->items().last().dynamicCast<PenItem>();
    QVERIFY(stroke);
    // The stroke starts where the pen touched, at (200,300).
    QCOMPARE(stroke->points().first().pos, QPointF(200, 300));
    QTest::keyClick(m_capture, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_capture->items().size(), 1);
    QCOMPARE(rgb(m_capture->selectionPixmap()), withMouseStroke);
    // The mouse still draws after the pen has left.
    drag(QPoint(150, 350), QPoint(300, 380));
    QCOMPARE(m_capture->items().size(), 2);
}

void TestCapture::saveAddsSuffixAndChecksTheWriter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    // The chosen filter gives the suffix of a name that has none; the written file must then be of
    // that format.
    QTest::newRow("png suffix added") << "shot" << "Images (*.png)" << "shot.png" << QByteArray("png");
    QTest::newRow("jpg suffix added") << "shot" << "Images (*.jpg)" << "shot.jpg" << QByteArray("jpeg");
    // A name that has a suffix keeps it even when another filter is chosen.
    QTest::newRow("own suffix kept") << "pic.png" << "Images (*.jpg)" << "pic.png" << QByteArray("png");
    // An empty written name means that saving must fail: the error is shown, the capture goes on
    // and no file is made.
    QTest::newRow("unwritable: reported, capture stays") << "shot.nosuchformat" << "Images (*.png)"
                                                         << QString() << QByteArray();
}

void TestCapture::saveAddsSuffixAndChecksTheWriter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    select(QPoint(100, 100), QPoint(400, 300));
    OfferedFile offered;
    answerFileDialog(dir.filePath(name), filter, &offered);
    QString reported;
    // Only a failing save opens a message box, so only then is one answered.
    if (written.isEmpty())
        answerMessageBox(&reported);
    clickButton(QStringLiteral("saveButton"));
    QTRY_COMPARE(offered.title, QStringLiteral("保存图片"));
    // The proposed name must have the form prefix_ + 8 digits + _ + 6 digits + ".png".
    QVERIFY2(QRegularExpression(QStringLiteral("^lumo_\\d{8}_\\d{6}\\.png$")).match(offered.proposedName).hasMatch(),
             qPrintable(offered.proposedName));
    QCOMPARE(offered.filters, QStringList({QStringLiteral("Images (*.png)"), QStringLiteral("Images (*.jpg)")}));
    if (written.isEmpty()) {
        QTRY_VERIFY(!reported.isEmpty());
        QVERIFY(reported.contains(QStringLiteral("图片保存失败")));
        QVERIFY(m_capture->isCapturing());
        QVERIFY(m_capture->hasSelection());
        // The failed save leaves no file, not even an empty or partial one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QTRY_VERIFY(!m_capture->isCapturing());
    QImageReader reader(dir.filePath(written));
    // The reader checks the file's real contents, so a JPEG named shot.jpg reads as "jpeg".
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(301, 201));
    // Only the PNG is compared pixel by pixel, since JPEG changes pixels as it compresses.
    if (format == "png")
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), patternArea(QRect(100, 100, 301, 201)));
}

void TestCapture::saveOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("large"); // above Qt's 16 KB write buffer
    QTest::newRow("picture below the write buffer") << QRect(100, 100, 30, 20) << false;
    QTest::newRow("picture above the write buffer") << QRect(100, 100, 700, 400) << true;
}

// Replacing a file on a full disk: the old file stays byte for byte, and
// the message names the system's reason.
void TestCapture::saveOnAFullDiskKeepsTheOldFile()
{
    QFETCH(QRect, area);
    QFETCH(bool, large);
    // A disk of "16k"; where it cannot be mounted the test is skipped and the reason is given.
    SmallTmpfs disk("16k");
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.errorString()));
    // Holds the pattern as it is before any noise is painted in, so it can be put back afterwards.
    const QImage pattern = m_pattern->pattern;
    // Noise compresses so poorly that the saved PNG exceeds the disk's space; the screen must show
    // it before a new capture freezes it.
    if (large) {
        QTest::keyClick(m_capture, Qt::Key_Escape);
        m_pattern->paintArea(area, makeNoise(area.size()));
        QTRY_COMPARE(Screen::grab(area), patternArea(area));
        QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
        m_capture->startCapture();
        QVERIFY(started.count() == 1 || started.wait());
    }
    // Repaints the whole saved pattern however the test ends, so later tests compare with
    // unchanged pixels.
    auto restore = qScopeGuard([&] {
        if (large)
            m_pattern->paintArea(QRect(QPoint(), pattern.size()), pattern);
    });
    // Checks that each row really lies on its side of 16 KB for the picture it will save.
    QCOMPARE(pngSize(patternArea(area)) > 16 * 1024, large);
    const QString file = disk.filePath(QStringLiteral("shot.png"));
    const QByteArray old("the picture saved last week");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), qint64(old.size()));
    }
    // With the old file written, the disk is filled so that the new picture cannot fit.
    QVERIFY(disk.fill());

    select(area.topLeft(), area.bottomRight());
    answerFileDialog(file, QStringLiteral("Images (*.png)"));
    QStringList said;
    // Answers the overwrite question with Yes and notes every other box; the scoped pointer
    // deletes the timer when the test ends.
    QScopedPointer<QTimer> boxes(answerMessageBoxes(&said));
    clickButton(QStringLiteral("saveButton"));
    // Exactly one message after the overwrite question: the error.
    QTRY_COMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QStringLiteral("No space left on device")), qPrintable(said.first()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // No temporary or partial file is left next to the old one.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("shot.png")});
    QVERIFY(m_capture->isCapturing()); // nothing was saved: the capture goes on
}

void TestCapture::pinShowsTheSelection()
{
    select(QPoint(100, 100), QPoint(400, 300));
    clickButton(QStringLiteral("pinButton"));
    QTRY_VERIFY(!m_capture->isCapturing());
    PinWidget *pin = m_capture->lastPin();
    QVERIFY(pin);
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    // The pin opens exactly where the selection was, at its size of 301 x 201.
    QCOMPARE(pin->frameGeometry(), QRect(100, 100, 301, 201));
    QCOMPARE(XClip::image().convertToFormat(QImage::Format_RGB32),
             patternArea(QRect(100, 100, 301, 201)));
    // On screen, inside its dashed frame, the pin shows the same pixels.
    const QRect inner(101, 101, 297, 197);
    // The inner area leaves out 1 pixel of frame at the left and top and 3 pixels at the right and
    // bottom.
    QTRY_COMPARE(Screen::grab(inner), patternArea(inner));
    // Closing the pin keeps it off the screen for the next test.
    pin->close();
}

void TestCapture::fullScreenShotShowsNoOverlay_data()
{
    QTest::addColumn<bool>("duringCapture");
    QTest::addColumn<bool>("desktopFolder");
    QTest::newRow("without a capture, on the desktop") << false << true;
    QTest::newRow("during a capture, no desktop folder: home") << true << false;
}

void TestCapture::fullScreenShotShowsNoOverlay()
{
    QFETCH(bool, duringCapture);
    QFETCH(bool, desktopFolder);
    // The desktop folder is created or removed for each row, to test both places the dialog can
    // propose.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // With the folder present it is proposed; without it the home folder is proposed instead.
    if (desktopFolder)
        QVERIFY(QDir().mkpath(desktop));
    else
        QDir(desktop).removeRecursively();
    if (duringCapture) {
        select(QPoint(100, 100), QPoint(400, 300));
    } else {
        QTest::keyClick(m_capture, Qt::Key_Escape);
        QVERIFY(!m_capture->isCapturing());
    }
    QTemporaryDir dir;
    OfferedFile offered;
    // The name "full" with the png filter must be saved as full.png.
    answerFileDialog(dir.filePath(QStringLiteral("full")), QStringLiteral("png(*.png)"), &offered);
    m_capture->onHotKey(CaptureWidget::HotKeyFullScreen);
    // The overlay hides at once, before the screen is grabbed.
    QVERIFY(!m_capture->isVisible());
    const QString file = dir.filePath(QStringLiteral("full.png"));
    // The file appears once the dialog is answered and the picture written, so its existence is
    // polled.
    QTRY_VERIFY(QFile::exists(file));
    QCOMPARE(offered.title, QStringLiteral("全屏截图文件另存为："));
    QCOMPARE(offered.proposedName, QStringLiteral("fullScreenShot"));
    // The proposed folder is the desktop if it exists and the home folder if it does not.
    QCOMPARE(offered.folder, desktopFolder ? desktop : QDir::homePath());
    QCOMPARE(offered.filters, QStringList({QStringLiteral("png(*.png)"), QStringLiteral("jpg(*.jpg)")}));
    // The saved picture equals the pattern, so neither the overlay nor the dialog is in it.
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), m_pattern->pattern);
}

// Creates the QApplication the tests need and runs every slot in turn.
QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
