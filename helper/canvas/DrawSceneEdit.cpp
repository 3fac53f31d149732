// The page's editing operations on its selection and the item menu.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QStandardPaths>
#include <QUndoStack>

#include <algorithm>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItemGroup.h"
#include "GraphicsPixmapItem.h"
#include "ShapeMimeData.h"
#include "ShapeState.h"
#include "commands.h"

namespace {
// Upper bound on pixel count, used both for pictures rendered from the selection and for image
// files loaded onto the page; anything larger is dropped.
constexpr qint64 kMaximumPicturePixels = 40 * 1000 * 1000;

// True when the item sits directly inside a Qt item group; align and the reselection after saving
// skip such items.
bool inGroup(const QGraphicsItem* item)
{
    return dynamic_cast<QGraphicsItemGroup*>(item->parentItem()) != nullptr;
}

// Pen width of a plain shape or a group, truncated to whole pixels; 0 for any other item.
int penWidthOf(const QGraphicsItem* item)
{
    if (auto* single = dynamic_cast<const GraphicsItem*>(item))
        return int(single->pen().widthF());
    if (auto* group = dynamic_cast<const GraphicsItemGroup*>(item))
        return int(group->pen().widthF());
    return 0;
}
}

// Items that already have a group as parent are deselected but not moved into the new group. A
// group with no common ancestor is added to the page only when isAdd is set. The undo command is
// pushed last, so the group is complete when its step is recorded.
GraphicsItemGroup* DrawScene::createGroup(const QList<QGraphicsItem*>& items, bool isAdd)
{
    QGraphicsItem* ancestor = GraphicsItemGroup::commonAncestorOf(items);
    auto* group = new GraphicsItemGroup(ancestor);
    // With an ancestor, the group is already a child item and so already on the page.
    if (!ancestor && isAdd)
        addItem(group);
    for (QGraphicsItem* item : items) {
        item->setSelected(false);
        if (!dynamic_cast<QGraphicsItemGroup*>(item->parentItem()))
            group->addToGroup(item);
    }
    // Done after all items are in, so the group's coordinates cover every member.
    group->updateCoordinate();
    group->setFlag(QGraphicsItem::ItemIsMovable, true);
    group->setFlag(QGraphicsItem::ItemIsSelectable, true);
    group->setFlag(QGraphicsItem::ItemIsFocusable, true);
    group->setSelected(true);
    m_undoStack->push(new GroupShapeCommand(group, this));
    return group;
}

// Each selected group becomes its own undo step, so ungrouping three groups takes three undos to
// reverse.
void DrawScene::destroyGroup()
{
    const QList<QGraphicsItem*> selection = selectedItems();
    for (QGraphicsItem* item : selection) {
        if (item->type() == GraphicsItemGroup::Type)
            m_undoStack->push(new UnGroupShapeCommand(item, this));
    }
}

void DrawScene::rotateSelection(int degrees)
{
    for (QGraphicsItem* item : selectedItems()) {
        const double old = item->rotation();
        // Rotating about the centre of the shape's frame keeps the shape in place instead of
        // swinging it around its local origin.
        item->setTransformOriginPoint(shapeFrameRect(item).center());
        item->setRotation(old + degrees);
        // Reports the angle before the turn so the window can record an undoable rotation.
        emit itemRotate(item, old);
    }
}

void DrawScene::align(int mode)
{
    const QList<QGraphicsItem*> selection = selectedItems();
    if (selection.isEmpty())
        return;
    // The first selected item is the reference every other item lines up with. Example for mode 0:
    // reference top 100 and height 50 gives c.y 125; an item 20 high gets centre y 125 - 25 + 10 =
    // 110, so its top lands at 100.
    const QRectF r = selection.first()->mapRectToScene(shapeFrameRect(selection.first()));
    const QPointF c = r.center();
    if (mode >= 0 && mode <= 5) {
        for (QGraphicsItem* item : selection) {
            // Members of a group move with their group, not on their own.
            if (inGroup(item))
                continue;
            const QRectF b = item->mapRectToScene(shapeFrameRect(item));
            QPointF centre = b.center();
            switch (mode) {
            case 0: centre.setY(c.y() - r.height() / 2 + b.height() / 2); break;
            case 1: centre.setY(c.y()); break;
            case 2: centre.setX(c.x()); break;
            case 3: centre.setY(c.y() + r.height() / 2 - b.height() / 2); break;
            case 4: centre.setX(c.x() - r.width() / 2 + b.width() / 2); break;
            case 5: centre.setX(c.x() + r.width() / 2 - b.width() / 2); break;
            default: break;
            }
            // Items already in line are neither moved nor reported.
            const QPointF d = centre - b.center();
            if (!d.isNull()) {
                item->setPos(item->pos() + d);
                // The second argument carries the offset moved by, not a position.
                emit itemMoved(item, d);
            }
        }
        return;
    }
    // Mode 6 and any other value do nothing.
    if (mode != 7 && mode != 8)
        return;
    const bool across = mode == 7;
    struct Entry {
        QGraphicsItem* item;
        float start;
        float size;
        float centre;
    };
    QVector<Entry> entries;
    for (QGraphicsItem* item : selection) {
        if (inGroup(item))
            continue;
        const QRectF b = item->mapRectToScene(shapeFrameRect(item));
        const float s = float(across ? b.left() : b.top());
        const float z = float(across ? b.width() : b.height());
        entries.append({item, s, z, s + z / 2});
    }
    if (entries.size() < 2)
        return;
    // Ordered by centre along the axis; the stable sort keeps selection order for equal centres.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.centre < b.centre; });
    const float first = entries.first().start;
    const float last = entries.last().start + entries.last().size;
    float sum = 0;
    for (const Entry& e : qAsConst(entries))
        sum += e.size;
    // Free span left after the sizes, split into equal gaps. Example: starts 0, 50, 200 with sizes
    // 20, 20, 40 give a span of 240, a size sum of 80 and a gap of 80. The items start at 0, 100
    // and 200, so only the middle one moves, by 50.
    const float gap = ((last - first) - sum) / float(entries.size() - 1);
    float p = first;
    for (const Entry& e : qAsConst(entries)) {
        const double offset = double(p - e.start);
        const QPointF d = across ? QPointF(offset, 0) : QPointF(0, offset);
        e.item->setPos(e.item->pos() + d);
        emit itemMoved(e.item, d);
        // The first item keeps its start, and the last ends where it did before.
        p = p + e.size + gap;
    }
}

void DrawScene::copySelection()
{
    // The copies are made from what the clipboard carrier holds, not from the selected items
    // themselves.
    ShapeMimeData::copyToClipboard(selectedItems());
    clearSelection();
    // Nothing is pasted when the clipboard does not hold a shape carrier.
    if (const ShapeMimeData* carrier = ShapeMimeData::fromClipboard()) {
        for (QGraphicsItem* item : carrier->items()) {
            emit showItemEditTool();
            // Items that cannot be duplicated are skipped. Each copy is offset 10 points right and
            // down so it does not hide its source, and each becomes its own undo step.
            if (QGraphicsItem* copy = shapeDuplicate(item)) {
                copy->setPos(copy->pos() + QPointF(10, 10));
                m_undoStack->push(new AddShapeCommand(copy, this));
                copy->setSelected(true);
            }
        }
    }
    // The clipboard only carries the copy within this call and is emptied afterwards.
    QApplication::clipboard()->clear();
}

void DrawScene::deleteSelection()
{
    m_undoStack->push(new RemoveShapeCommand(this, 1));
    emit hideItemEditTool();
}

QImage DrawScene::selectionPicture(const QList<QGraphicsItem*> &items)
{
    QRectF target;
    // Several items, or a single group, are framed by the union of their page bounding rects.
    // Deselecting first keeps the items' selected-state drawing out of the picture.
    if (items.size() > 1 || (items.size() == 1 && items.first()->type() == GraphicsItemGroup::Type)) {
        // The area a group of the items would cover, without grouping them.
        QRectF source;
        for (QGraphicsItem* item : items) {
            item->setSelected(false);
            source |= item->mapRectToScene(item->boundingRect());
        }
        const int size = pen().size;
        const int half = size / 2;
        // The frame is widened by the shared pen size: half on the top and left, the rest on the
        // bottom and right. Size 5 gives -2, -2, +3, +3.
        target = source.adjusted(-half, -half, size - half, size - half);
    } else if (items.size() == 1) {
        QGraphicsItem* item = items.first();
        item->setSelected(false);
        // A single shape is widened by its own pen width in item coordinates, then mapped to the
        // page.
        const int width = penWidthOf(item);
        const int half = width / 2;
        const QRectF source = item->boundingRect().adjusted(-half, -half, width - half, width - half);
        target = item->mapRectToScene(source);
    } else {
        return QImage();
    }
    // Two pixels of margin; an empty or oversized frame gives a null image, which savePicture
    // refuses.
    const qint64 w = qint64(target.width()) + 2, h = qint64(target.height()) + 2;
    if (w <= 0 || h <= 0 || w * h > kMaximumPicturePixels)
        return QImage();
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty target rect means the whole image, so the frame fills it with its aspect kept.
    render(&painter, QRectF(), target, Qt::KeepAspectRatio);
    painter.end();
    return image;
}

bool DrawScene::savePicture(const QImage& image, QString* path, QString* error)
{
    const QString suffix = QFileInfo(*path).suffix().toLower();
    // A missing suffix, or one no writer knows, gets ".png" appended ("Item" becomes "Item.png").
    // The caller sees the changed path through the pointer.
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()) || suffix.isEmpty())
        *path += QStringLiteral(".png");
    QImageWriter writer(*path);
    // A null image fails with its own reason before anything is written.
    if (image.isNull()) {
        *error = tr("there is nothing to save");
        return false;
    }
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

bool DrawScene::saveSelectionAsPicture(QList<QGraphicsItem*> items)
{
    if (items.isEmpty())
        return true;
    // Rendered before the dialog opens; rendering deselects the items.
    const QImage image = selectionPicture(items);
    QString path = QFileDialog::getSaveFileName(
        view(), tr("保存为图片："),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Item"),
        QStringLiteral("png(*.png);;jpg(*.jpg)"));
    bool saved = true;
    // An empty path means the dialog was cancelled, which counts as success.
    if (!path.isEmpty()) {
        QString error;
        saved = savePicture(image, &path, &error);
        if (!saved) {
            emit pictureSaveFailed(path, error);
            QMessageBox::warning(view(), tr("lumo课堂助手提示"), tr("不能保存图片 %1:\n%2.").arg(path, error));
        }
    }
    // Restores the selection, skipping items that left the page or were grouped while the dialog
    // was open.
    for (QGraphicsItem* item : items) {
        if (item->scene() == this && !inGroup(item))
            item->setSelected(true);
    }
    return saved;
}

void DrawScene::loadImageItem(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // The size is read from the file header, so an unreadable or oversized file is rejected before
    // it is decoded.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaximumPicturePixels)
        return;
    const QPixmap pixmap = QPixmap::fromImage(reader.read());
    if (pixmap.isNull())
        return;
    const QRectF page = sceneRect();
    // Centred on the scene rect's width and height, lifted 20 points. A 400x300 picture on a
    // 1920x1080 page lands at (760, 370).
    placePicture(pixmap, QPointF((page.width() - pixmap.width()) / 2, (page.height() - pixmap.height()) / 2 - 20),
                 path);
}

void DrawScene::addPixmapItem(const QPixmap& pixmap, QPointF point)
{
    // A null pixmap adds nothing; such pictures have no source path.
    if (!pixmap.isNull())
        placePicture(pixmap, point, QString());
}

void DrawScene::placePicture(const QPixmap& pixmap, const QPointF& point, const QString& path)
{
    auto* item = new GraphicsPixmapItem(pixmap);
    item->setPos(point);
    item->setSource(path);
    item->setPenSize(5);
    QPen pen(Qt::red, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    item->setPen(pen);
    item->setPenColor(Qt::red);
    item->setAlpha(255);
    // A z of 0.1 stacks the picture above items left at the default z of 0.
    item->setZValue(0.1);
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    item->setFlag(QGraphicsItem::ItemIsSelectable, true);
    item->setFlag(QGraphicsItem::ItemIsFocusable, true);
    item->setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    // Only the most recently listed selected item is deselected here.
    const QList<QGraphicsItem*> selection = selectedItems();
    if (!selection.isEmpty())
        selection.last()->setSelected(false);
    // Switches the pages to the select tool so the new picture can be moved at once.
    chooseTool(0);
    addItem(item);
    // The window learns of the new item by signal and records it; no undo step is pushed here.
    emit itemAdded(item);
    item->setSelected(true);
}

void DrawScene::showItemMenu(QPoint pos)
{
    const QList<QGraphicsItem*> selection = selectedItems();
    if (selection.isEmpty())
        return;
    const QFont font(QStringLiteral("宋体"), 11);
    QMenu menu;
    menu.setFont(font);
    menu.addAction(tr("复制图元"), this, &DrawScene::copySelection);
    // Grouping is offered only for several items; ungrouping only when the first selected item is
    // a group.
    if (selection.size() > 1)
        menu.addAction(tr("组合图元"), this, [this, selection]() { createGroup(selection, true); });
    if (selection.first()->type() == GraphicsItemGroup::Type)
        menu.addAction(tr("解散图元"), this, &DrawScene::destroyGroup);
    // Shape id 1 is the id the rotation tool is registered under.
    menu.addAction(tr("自由旋转"), this, [this]() { chooseTool(1); });
    menu.addAction(tr("旋转图元(+30)"), this, [this]() { rotateSelection(30); });
    menu.addAction(tr("旋转图元(-30)"), this, [this]() { rotateSelection(-30); });
    menu.addAction(tr("删除图元"), this, &DrawScene::deleteSelection);
    if (selection.size() > 1) {
        QMenu* sub = menu.addMenu(tr("排列对齐"));
        sub->setFont(font);
        const struct {
            const char* icon;
            const char* text;
            int mode;
        } entries[] = {{"align_left", "左对齐", 4},       {"align_right", "右对齐", 5},
                       {"align_top", "上对齐", 0},        {"align_bottom", "下对齐", 3},
                       {"align_hcenter", "水平对齐", 1},  {"align_vcenter", "垂直对齐", 2},
                       {"align_horzeven", "水平均匀排列", 7}, {"align_verteven", "垂直均匀排列", 8}};
        for (const auto& e : entries) {
            // Copied by value, so each action keeps its own mode after the loop moves on.
            const int mode = e.mode;
            sub->addAction(QIcon(QStringLiteral(":/res/align/%1.png").arg(QLatin1String(e.icon))),
                           tr(e.text), this, [this, mode]() { align(mode); });
        }
    }
    // Reads the selection when the action fires, not when the menu was built.
    menu.addAction(tr("保存为图片"), this, [this]() { saveSelectionAsPicture(selectedItems()); });
    // Blocks until the menu closes; the chosen action runs before exec returns.
    menu.exec(pos);
}
