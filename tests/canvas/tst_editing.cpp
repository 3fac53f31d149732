/*
 * Drives a drawing page through a test fixture to check the item popup menu, alignment and
 * distribution, copying, picture capture and saving, and image loading. addBox places each box so
 * its scene outline starts at a given point, and sceneBox reads that same outline back, so
 * expectations can be written in scene coordinates. The popup menu, file dialog and message boxes
 * block inside the call under test. MenuDriver and DialogDriver therefore poll on a timer started
 * before that call and act from inside the nested event loop. Undo checks record the page state,
 * set the undo stack back to a saved index, and compare.
 */
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "CanvasFixture.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPixmapItem.h"
#include "GraphicsRectItem.h"
#include "ShapeMimeData.h"

namespace {
// Builds a filled box of the given size at the origin and adds it to the page. It then shifts the
// box by the gap between the requested corner and its scene bounding rectangle. For example, if
// the outline starts at (-2,-2) from a pos of (0,0), pos becomes box.topLeft() + (2,2). Width and
// height are truncated to whole numbers.
GraphicsRectItem* addBox(DrawScene* page, const QRectF& box)
{
    auto* item = new GraphicsRectItem(QRect(0, 0, int(box.width()), int(box.height())), false);
    item->setKindName(QStringLiteral("rect"));
    item->setPen(QPen(Qt::black, 4));
    item->setPenSize(4);
    item->setHollow(false);
    item->setBrush(QBrush(Qt::yellow));
    page->addItem(item);
    item->updateCoordinate();
    // Place by the scene rectangle of the outline.
    const QRectF now = item->mapRectToScene(item->boundingRect());
    item->setPos(item->pos() + box.topLeft() - now.topLeft());
    return item;
}

// The same measure addBox places by, so sceneBox of a freshly added box has box's top-left corner.
QRectF sceneBox(QGraphicsItem* item)
{
    return item->mapRectToScene(item->boundingRect());
}

// While the item menu runs: reads its entries, then clicks the entry
// named choice (or closes the menu with Escape).
class MenuDriver : public QObject
{
public:
    // Polling starts at construction, so the driver must exist before the right-click that opens
    // the menu. The menu's own loop runs inside that click and would block anything placed after
    // it.
    MenuDriver(const QString& choice) : m_choice(choice)
    {
        connect(&m_timer, &QTimer::timeout, this, &MenuDriver::poll);
        m_timer.start(20);
    }
    // Filled with every action's text, in menu order, once the menu is acted on; tests wait for it
    // to become non-empty.
    QStringList entries;
    QFont font;

private:
    void poll()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Acted on once seen shown on an earlier tick too, so the menu's
        // own event loop surely runs: closed while still being shown, it
        // would wait for ever.
        const bool seenBefore = menu && menu == m_seen;
        // QPointer drops the menu if it is destroyed, so a closed menu never counts as seen.
        m_seen = menu && menu->isVisible() ? menu : nullptr;
        if (!seenBefore || !menu->isVisible())
            return;
        // Stopped before clicking, so each driver acts on one menu only.
        m_timer.stop();
        font = menu->font();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->text() == m_choice)
                chosen = action;
        }
        // A click at the centre of the entry's geometry triggers it; with no matching entry,
        // Escape closes the menu unchanged.
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    }
    QString m_choice;
    QTimer m_timer;
    QPointer<QMenu> m_seen;
};
}

class EditingTest : public QObject
{
    Q_OBJECT
private slots:
    // Clears the clipboard so data left by one test cannot reach the clipboard check in the copy
    // test.
    void init()
    {
        QApplication::clipboard()->clear();
    }
    void itemMenuEntries_data();
    void itemMenuEntries();
    void itemMenuActions_data();
    void itemMenuActions();
    void align_data();
    void align();
    void distribute();
    void copyPlacesCopiesAndEmptiesTheClipboard();
    void pictureOfTheSelection();
    void loadImageItem();
    void saveSelectionAsPictureAsksWhereAndReports();
};

// Rows differ only in what is under the cursor. One selected shape gives the basic entries. Two
// selected shapes add the group entry and the alignment submenu entry sub. A group shows the
// ungroup entry instead, with no submenu.
void EditingTest::itemMenuEntries_data()
{
    QTest::addColumn<int>("shapes");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QStringList>("entries");
    const QString sub = QStringLiteral("排列对齐");
    QTest::newRow("one shape") << 1 << false
                               << QStringList{"复制图元", "自由旋转", "旋转图元(+30)", "旋转图元(-30)", "删除图元", "保存为图片"};
    QTest::newRow("two shapes") << 2 << false
                                << QStringList{"复制图元", "组合图元", "自由旋转", "旋转图元(+30)", "旋转图元(-30)",
                                               "删除图元", sub, "保存为图片"};
    QTest::newRow("a group") << 2 << true
                             << QStringList{"复制图元", "解散图元", "自由旋转", "旋转图元(+30)", "旋转图元(-30)",
                                            "删除图元", "保存为图片"};
}

void EditingTest::itemMenuEntries()
{
    QFETCH(int, shapes);
    QFETCH(bool, grouped);
    QFETCH(QStringList, entries);
    CanvasFixture f;
    QList<QGraphicsItem*> items;
    for (int i = 0; i < shapes; ++i)
        items << addBox(f.scene.get(), QRectF(100 + 150 * i, 100, 100, 60));
    // When grouped, the members are left unselected rather than the group being selected.
    if (grouped)
        f.scene->createGroup(items, true);
    for (QGraphicsItem* item : items)
        item->setSelected(!grouped);
    MenuDriver driver(QString{});
    f.click(QPointF(150, 130), Qt::RightButton);
    QTRY_VERIFY(!driver.entries.isEmpty());
    QCOMPARE(driver.entries, entries);
    // The menu must use this font family at 11 points, not the application default.
    QCOMPARE(driver.font.family(), QStringLiteral("宋体"));
    QCOMPARE(driver.font.pointSize(), 11);
}

void EditingTest::itemMenuActions_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("startGrouped");
    QTest::newRow("rotate +30") << QStringLiteral("旋转图元(+30)") << false;
    QTest::newRow("rotate -30") << QStringLiteral("旋转图元(-30)") << false;
    QTest::newRow("group") << QStringLiteral("组合图元") << false;
    // Only ungroup starts from a group, since it needs one under the cursor.
    QTest::newRow("ungroup") << QStringLiteral("解散图元") << true;
    QTest::newRow("delete") << QStringLiteral("删除图元") << false;
    QTest::newRow("copy") << QStringLiteral("复制图元") << false;
}

// Each entry changes the page as the user sees it, and one undo puts the
// page back.
void EditingTest::itemMenuActions()
{
    QFETCH(QString, entry);
    QFETCH(bool, startGrouped);
    CanvasFixture f;
    f.recordCommands();
    DrawScene* page = f.scene.get();
    QGraphicsItem* a = addBox(page, QRectF(100, 100, 100, 60));
    QGraphicsItem* b = addBox(page, QRectF(300, 100, 100, 60));
    if (startGrouped)
        page->createGroup({a, b}, true);
    else {
        a->setSelected(true);
        b->setSelected(true);
    }
    const int stepsBefore = page->undoStack()->count();
    // Describes each shape by type, rotation and scene top-left. The list is sorted so a change in
    // shape order alone does not count as a change, and undo must restore the exact strings.
    auto state = [&]() {
        QStringList out;
        for (QGraphicsItem* item : f.shapes())
            out << QStringLiteral("%1 %2 %3").arg(item->type()).arg(item->rotation()).arg(
                       QString::number(sceneBox(item).x()) + QLatin1Char(',') + QString::number(sceneBox(item).y()));
        out.sort();
        return out;
    };
    const QStringList before = state();
    MenuDriver driver(entry);
    f.click(QPointF(150, 130), Qt::RightButton);
    QTRY_VERIFY(!driver.entries.isEmpty());
    QVERIFY(driver.entries.contains(entry));
    // The chosen action has already run by the time the click returns. For the copy row this is
    // the only check: the extra shape changes the state.
    QVERIFY(state() != before);
    if (entry == QLatin1String("旋转图元(+30)")) {
        QCOMPARE(a->rotation(), 30.0);
        // A second rotation adds to the first (30 + 30 = 60), so setting the index back must undo
        // both steps.
        page->rotateSelection(30);
        QCOMPARE(a->rotation(), 60.0);
    } else if (entry == QLatin1String("旋转图元(-30)")) {
        // Checks b, not a, to show the action applies to every selected shape and not only the one
        // clicked.
        QCOMPARE(b->rotation(), -30.0);
    } else if (entry == QLatin1String("组合图元")) {
        QCOMPARE(f.shapes().size(), 1);
        QCOMPARE(f.shapes().first()->type(), int(GraphicsItemGroup::Type));
        QVERIFY(f.shapes().first()->isSelected());
    } else if (entry == QLatin1String("解散图元")) {
        QCOMPARE(f.shapes().size(), 2);
    } else if (entry == QLatin1String("删除图元")) {
        QVERIFY(f.shapes().isEmpty());
    }
    QVERIFY(page->undoStack()->count() > stepsBefore);
    // Setting the index undoes every command pushed since stepsBefore in one step.
    page->undoStack()->setIndex(stepsBefore);
    QCOMPARE(state(), before);
}

// Modes 0–5 each map to one edge; mode 6 matches none and must move nothing.
void EditingTest::align_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("edge");   // 0 left, 1 top, 2 right, 3 bottom, 4 centre x, 5 centre y; -1 none
    QTest::newRow("top 0") << 0 << 1;
    QTest::newRow("centres across 1") << 1 << 5;
    QTest::newRow("centres down 2") << 2 << 4;
    QTest::newRow("bottom 3") << 3 << 3;
    QTest::newRow("left 4") << 4 << 0;
    QTest::newRow("right 5") << 5 << 2;
    QTest::newRow("unknown 6") << 6 << -1;
}

// Every shape takes the reference's edge (the first of the selection); the
// reference stays, and only shapes that moved are reported.
void EditingTest::align()
{
    QFETCH(int, mode);
    QFETCH(int, edge);
    CanvasFixture f;
    f.recordCommands();
    DrawScene* page = f.scene.get();
    // The boxes differ in size and place, so every edge differs and each non-reference box must
    // move for any mode.
    QList<QGraphicsItem*> items{addBox(page, QRectF(100, 100, 100, 60)), addBox(page, QRectF(300, 150, 40, 40)),
                                addBox(page, QRectF(50, 300, 80, 100))};
    auto edgeOf = [edge](QGraphicsItem* item) {
        const QRectF b = sceneBox(item);
        const double values[] = {b.left(), b.top(), b.right(), b.bottom(), b.center().x(), b.center().y()};
        return values[edge];
    };
    // Selecting the first box by a click, before the others, makes it the first of selectedItems()
    // and thus the reference.
    f.click(QPointF(150, 130));
    QTRY_VERIFY(items.at(0)->isSelected());
    items.at(1)->setSelected(true);
    items.at(2)->setSelected(true);
    QGraphicsItem* reference = page->selectedItems().first();
    QList<QRectF> before;
    for (QGraphicsItem* item : items)
        before << sceneBox(item);
    QSignalSpy moved(page, &DrawScene::itemMoved);
    page->align(mode);
    if (edge < 0) {
        QCOMPARE(moved.count(), 0);
        return;
    }
    // Exactly the two non-reference boxes move. For "top 0", the tops at 150 and 300 both go to
    // 100, and x stays put.
    QCOMPARE(moved.count(), 2);
    QCOMPARE(sceneBox(reference), before.at(items.indexOf(reference)));
    for (int i = 0; i < items.size(); ++i) {
        QVERIFY(qAbs(edgeOf(items.at(i)) - edgeOf(reference)) < 0.01);
        // Only along the one axis.
        const QPointF shift = sceneBox(items.at(i)).topLeft() - before.at(i).topLeft();
        // Left, right and centre-x alignment shift only x; the other edges shift only y.
        QVERIFY(edge == 0 || edge == 2 || edge == 4 ? qAbs(shift.y()) < 0.01 : qAbs(shift.x()) < 0.01);
    }
    // Returning to index 0 must put every box back at its starting scene rectangle.
    page->undoStack()->setIndex(0);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(sceneBox(items.at(i)), before.at(i));
}

void EditingTest::distribute()
{
    CanvasFixture f;
    DrawScene* page = f.scene.get();
    // Widths 10, 20, 10 spread from 0 to 100: 30 between each pair.
    QList<QGraphicsItem*> items{addBox(page, QRectF(90, 10, 10, 10)), addBox(page, QRectF(0, 50, 10, 10)),
                                addBox(page, QRectF(20, 90, 20, 10))};
    for (QGraphicsItem* item : items)
        item->setSelected(true);
    QSignalSpy moved(page, &DrawScene::itemMoved);
    page->align(7);
    // Every selected shape is reported, including the two that end where they started; the first
    // report carries a zero point as its second argument.
    QCOMPARE(moved.count(), 3);
    QCOMPARE(moved.at(0).at(1).toPointF(), QPointF(0, 0));
    QCOMPARE(sceneBox(items.at(1)).left(), 0.0);
    QCOMPARE(sceneBox(items.at(2)).left(), 40.0);
    QCOMPARE(sceneBox(items.at(0)).left(), 90.0);
}

void EditingTest::copyPlacesCopiesAndEmptiesTheClipboard()
{
    CanvasFixture f;
    DrawScene* page = f.scene.get();
    QGraphicsItem* a = addBox(page, QRectF(100, 100, 100, 60));
    a->setSelected(true);
    // The copy is added offset by (10,10) and becomes the selection, and the clipboard is left
    // holding no shape data. A single undo removes the copy.
    page->copySelection();
    QCOMPARE(f.shapes().size(), 2);
    QGraphicsItem* copy = page->selectedItems().value(0);
    QVERIFY(copy && copy != a);
    QCOMPARE(copy->pos(), a->pos() + QPointF(10, 10));
    QVERIFY(!ShapeMimeData::fromClipboard());
    page->undoStack()->undo();
    QCOMPARE(f.shapes().size(), 1);
}

void EditingTest::pictureOfTheSelection()
{
    CanvasFixture f;
    DrawScene* page = f.scene.get();
    QGraphicsItem* a = addBox(page, QRectF(100, 100, 100, 50));
    const QRectF bounds = a->boundingRect();
    const QImage one = page->selectionPicture({a});
    // For a bounding rectangle w by h, the picture is int(w + 4) + 2 by int(h + 4) + 2 pixels.
    QCOMPARE(one.size(), QSize(int(bounds.width() + 4) + 2, int(bounds.height() + 4) + 2));
    // The transparent board shows through.
    QVERIFY(qAlpha(one.pixel(0, 0)) <= 1);
    // The centre lies inside the yellow fill, so it is fully opaque.
    QCOMPARE(qAlpha(one.pixel(one.width() / 2, one.height() / 2)), 255);

    QGraphicsItem* b = addBox(page, QRectF(300, 100, 50, 50));
    a->setSelected(true);
    b->setSelected(true);
    const int steps = page->undoStack()->count();
    const QImage two = page->selectionPicture(page->selectedItems());
    // The two boxes span x from 100 to 350, so the picture must cover both.
    QVERIFY(two.width() > 250);
    // The selection is not left grouped, and nothing was recorded.
    QCOMPARE(f.shapes().size(), 2);
    QCOMPARE(page->undoStack()->count(), steps);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("shot"));
    QString error;
    // A path without a suffix gets ".png" appended, and the final path is written back through the
    // pointer.
    QVERIFY(DrawScene::savePicture(two, &path, &error));
    QCOMPARE(path, dir.filePath(QStringLiteral("shot.png")));
    QCOMPARE(QImage(path).size(), two.size());
    path = dir.filePath(QStringLiteral("missing/shot.jpg"));
    // Saving into a directory that does not exist fails and fills error.
    QVERIFY(!DrawScene::savePicture(two, &path, &error));
    QVERIFY(!error.isEmpty());
}

void EditingTest::loadImageItem()
{
    CanvasFixture f;
    f.recordCommands();
    DrawScene* page = f.scene.get();
    QSignalSpy added(page, &DrawScene::itemAdded);
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // A file that does not decode as an image and a file that does not exist both add nothing and
    // emit no itemAdded.
    page->loadImageItem(broken);
    page->loadImageItem(dir.filePath(QStringLiteral("none.png")));
    QCOMPARE(added.count(), 0);
    QVERIFY(f.shapes().isEmpty());

    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const QString good = dir.filePath(QStringLiteral("good.png"));
    QVERIFY(image.save(good));
    page->loadImageItem(good);
    QCOMPARE(added.count(), 1);
    auto* picture = dynamic_cast<GraphicsPixmapItem*>(f.shapes().value(0));
    QVERIFY(picture);
    // The picture is centred on a 2000 by 2000 area and raised 20: ((2000 − 200) / 2, (2000 − 100)
    // / 2 − 20) = (900, 930).
    QCOMPARE(picture->pos(), QPointF((2000 - 200) / 2.0, (2000 - 100) / 2.0 - 20));
    QCOMPARE(picture->source(), good);
    // The loaded picture keeps its file path, sits at z 0.1 and becomes selected; one undo removes
    // it.
    QCOMPARE(picture->zValue(), 0.1);
    QVERIFY(picture->isSelected());
    page->undoStack()->undo();
    QVERIFY(f.shapes().isEmpty());
}

// Answers the save dialog with a path, and closes the warning that may
// follow, counting it.
class DialogDriver : public QObject
{
public:
    // Polls every 20 ms for as long as the driver lives. A file dialog gets its title recorded,
    // then m_path typed into its file-name line edit and confirmed with Return. A message box is
    // counted and accepted.
    explicit DialogDriver(const QString& path) : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
        m_timer.start(20);
    }
    int warnings = 0;
    QString caption;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            caption = dialog->windowTitle();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // If the dialog has no child with that name, the tick does nothing and a later tick
            // tries again.
            if (!name)
                return;
            name->setText(m_path);
            QTest::keyClick(name, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++warnings;
            box->accept();
        }
    }
    QString m_path;
    QTimer m_timer;
};

void EditingTest::saveSelectionAsPictureAsksWhereAndReports()
{
    CanvasFixture f;
    DrawScene* page = f.scene.get();
    QGraphicsItem* a = addBox(page, QRectF(100, 100, 100, 60));
    QGraphicsItem* b = addBox(page, QRectF(300, 100, 50, 50));
    a->setSelected(true);
    b->setSelected(true);
    QTemporaryDir dir;
    {
        DialogDriver driver(dir.filePath(QStringLiteral("board.png")));
        QVERIFY(page->saveSelectionAsPicture(page->selectedItems()));
        QCOMPARE(driver.caption, QStringLiteral("保存为图片："));
        QCOMPARE(driver.warnings, 0);
    }
    QVERIFY(!QImage(dir.filePath(QStringLiteral("board.png"))).isNull());
    // Still two shapes, both selected again.
    QCOMPARE(f.shapes().size(), 2);
    QVERIFY(a->isSelected() && b->isSelected());
    {
        DialogDriver driver(dir.filePath(QStringLiteral("missing/board.png")));
        QSignalSpy failed(page, &DrawScene::pictureSaveFailed);
        // A path in a missing directory makes the save return false, emit pictureSaveFailed once
        // and show one warning.
        QVERIFY(!page->saveSelectionAsPicture(page->selectedItems()));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(driver.warnings, 1);
    }
}

// Creates the QApplication that the widgets, clipboard and popup menus need, then runs every
// private slot.
QTEST_MAIN(EditingTest)
#include "tst_editing.moc"
