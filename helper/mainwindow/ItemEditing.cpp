/*
 * Drives the editing of the current page's selection. The edit bar and the attribute panel are
 * made lazily and wired to this object, and the bar's commands act on page()->selectedItems(),
 * most of them through the page's undo stack. A panel change stores the new value in m_attr and
 * then goes over the selection: an outline shape is restyled in place, while a filled one is
 * replaced by a copy made with the new value. All of these become one ItemAttrChange per panel
 * session. Locking a shape disables moving and selecting it and puts an unlock button in the
 * window, tracked with guarded pointers per page. Scene points reach the screen through toGlobal.
 */
#include "ItemEditing.h"

#include "BorderStyle.h"
#include "DialogAbove.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "GraphicsItemGroup.h"
#include "PageSet.h"
#include "ResourcePicture.h"
#include "ShapeState.h"
#include "commands.h"
#include "itemAttr.h"
#include "itemEditTool.h"

#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QUndoStack>

namespace {

// Side in pixels of the square unlock button; half of it centres the button on the point under its
// shape.
constexpr int kUnlockSide = 20;

int borderOf(const QPen &pen)
{
    return BorderStyle::number(pen.style(), 0);
}

Qt::PenStyle penStyleOf(int border)
{
    return BorderStyle::penStyle(border, Qt::SolidLine);
}

// A filled shape draws no outline (pen width 0) but keeps its size.
int sizeOf(const QPen &pen, int penSize)
{
    // Examples: width 3 gives 3; width 0 with penSize 4 gives 4; width 0 with penSize 0 gives 1,
    // so the panel never shows size 0.
    if (pen.width() > 0)
        return pen.width();
    return penSize > 0 ? penSize : 1;
}

QColor withAlpha(QColor colour, int alpha)
{
    // Clamped: an alpha of 300 becomes 255, and -5 becomes 0.
    colour.setAlpha(qBound(0, alpha, 255));
    return colour;
}

// The look a shape takes in place when one attribute changes; the others
// stay the shape's own.
ItemAttrChange::Look restyled(ItemAttrChange::Look look, ItemAttrChange::Kind kind, const ItemAttributes &attr)
{
    // Only the fields tied to the kind change; every other field keeps the shape's own value.
    switch (kind) {
    case ItemAttrChange::Size:
        look.pen.setWidth(attr.size);
        // Any size change also rounds the pen's caps and joins.
        look.pen.setCapStyle(Qt::RoundCap);
        look.pen.setJoinStyle(Qt::RoundJoin);
        look.penSize = attr.size;
        break;
    case ItemAttrChange::Border:
        look.pen.setStyle(penStyleOf(attr.border));
        break;
    case ItemAttrChange::Alpha:
        look.alpha = attr.alpha;
        look.pen.setColor(withAlpha(look.pen.color(), attr.alpha));
        look.penColor = withAlpha(look.penColor, attr.alpha);
        // Only a brush that paints takes the alpha; a shape without a brush keeps Qt::NoBrush.
        if (look.brush.style() != Qt::NoBrush)
            look.brush.setColor(withAlpha(look.brush.color(), attr.alpha));
        break;
    case ItemAttrChange::Color: {
        // The new colour keeps the shape's current alpha. For example, red chosen on a shape with
        // alpha 128 gives red at alpha 128.
        const QColor colour = withAlpha(attr.color, look.alpha);
        look.pen.setColor(colour);
        look.penColor = colour;
        if (look.brush.style() != Qt::NoBrush)
            look.brush.setColor(colour);
        break;
    }
    // Fill leaves the look unchanged; changeAttribute never restyles for Fill and replaces the
    // shape instead.
    case ItemAttrChange::Fill:
        break;
    }
    return look;
}

} // namespace

ItemEditing::ItemEditing(QWidget *window, QGraphicsView *view, const PageSet *pages)
    : QObject(window)
    , m_window(window)
    , m_view(view)
    , m_pages(pages)
{
}

itemEditTool *ItemEditing::editBar()
{
    if (m_bar)
        return m_bar;
    m_bar = new itemEditTool(m_window);
    // Sizes the bar now, because placeEditBar centres it using its width and height.
    m_bar->adjustSize();
    connect(m_bar, &itemEditTool::deleteItem, this, &ItemEditing::deleteItems);
    connect(m_bar, &itemEditTool::copyItem, this, &ItemEditing::copyItems);
    connect(m_bar, &itemEditTool::lockItem, this, &ItemEditing::lockItems);
    connect(m_bar, &itemEditTool::rotateItem, this, &ItemEditing::rotateItems);
    connect(m_bar, &itemEditTool::createGroup, this, &ItemEditing::createGroup);
    connect(m_bar, &itemEditTool::breakGroup, this, &ItemEditing::breakGroup);
    connect(m_bar, &itemEditTool::editItem, this, &ItemEditing::showItemAttr);
    connect(m_bar, &itemEditTool::saveItem, this, &ItemEditing::saveItems);
    // placeEditBar emits this signal itself, so placing the bar again also hides the panel.
    connect(m_bar, &itemEditTool::hideItemAttr, this, [this] {
        if (m_panel)
            m_panel->hide();
    });
    return m_bar;
}

itemAttr *ItemEditing::attributePanel()
{
    if (m_panel)
        return m_panel;
    m_panel = new ::itemAttr(m_window);
    // Each handler stores its value in m_attr before calling changeAttribute, which reads the
    // other attributes from m_attr too.
    connect(m_panel, &::itemAttr::selectColor, this, [this](const QColor &colour) {
        m_attr.color = colour;
        changeAttribute(ItemAttrChange::Color);
    });
    connect(m_panel, &::itemAttr::penSizeChange, this, [this](int size) {
        m_attr.size = size;
        changeAttribute(ItemAttrChange::Size);
    });
    connect(m_panel, &::itemAttr::alphaNumChange, this, [this](int alpha) {
        m_attr.alpha = alpha;
        changeAttribute(ItemAttrChange::Alpha);
    });
    connect(m_panel, &::itemAttr::borderTypeNum, this, [this](int border) {
        m_attr.border = border;
        changeAttribute(ItemAttrChange::Border);
    });
    connect(m_panel, &::itemAttr::isFillChange, this, [this](bool filled) {
        m_attr.hollow = !filled;
        changeAttribute(ItemAttrChange::Fill);
    });
    // Closing the panel by rejecting it puts a group taken apart by showItemAttr back together.
    connect(m_panel, &QDialog::rejected, this, &ItemEditing::closeItemAttr);
    return m_panel;
}

DrawScene *ItemEditing::page() const
{
    return m_pages->current();
}

QPoint ItemEditing::toGlobal(const QPointF &scenePoint) const
{
    // Whole pixels, cut rather than rounded.
    const QPointF shown = m_view->viewportTransform().map(scenePoint);
    return m_view->viewport()->mapToGlobal(QPoint(int(shown.x()), int(shown.y())));
}

void ItemEditing::connectPage(DrawScene *page)
{
    // The page is captured, so the bar is placed against the page that reported the selection, not
    // the one page() returns later.
    connect(page, &DrawScene::showItemEditTool, this, [this, page] { placeEditBar(page); });
    connect(page, &DrawScene::hideItemEditTool, this, &ItemEditing::hideEditBar);
    connect(page, &DrawScene::showBreakGroupItem, this, [this, page](bool shown) {
        itemEditTool *bar = editBar();
        bar->showBreakGroup(shown);
        const QList<QGraphicsItem *> selection = page->selectedItems();
        if (selection.isEmpty())
            return;
        const QGraphicsItem *item = selection.first();
        const QPoint at = toGlobal(QPointF(item->x(), item->y() + item->boundingRect().height() / 2 + 5));
        bar->move(at.x() - bar->width() / 2, at.y());
    });
    connect(page, &DrawScene::showCreateGroupItem, this, [this](bool shown) {
        itemEditTool *bar = editBar();
        bar->showCreateGroup(shown);
        bar->update();
    });
}

void ItemEditing::placeEditBar(DrawScene *page)
{
    // Emitting the bar's own signal runs the lambda from editBar, which hides the panel. editBar()
    // also makes sure m_bar exists for the steps below.
    emit editBar()->hideItemAttr();
    const QList<QGraphicsItem *> selection = page->selectedItems();
    if (selection.isEmpty()) {
        hideEditBar();
        return;
    }
    QPoint at;
    if (selection.size() == 1) {
        const QGraphicsItem *item = selection.first();
        const QRectF r = item->boundingRect();
        // Centred horizontally on the centre of the shape's bounding rect.
        const int x = toGlobal(item->mapToScene(r.center())).x() - m_bar->width() / 2;
        // Under a shape in the upper half of the window, over one below.
        if (item->y() < m_window->height() / 2)
            at = QPoint(x, toGlobal(item->mapToScene(r.bottomLeft())).y() + 10);
        else
            at = QPoint(x, toGlobal(item->mapToScene(r.topLeft())).y() - m_bar->height() - 5);
    } else {
        // Several shapes: left takes the largest left edge and right the smallest right edge;
        // bottom is the lowest bottom. For example, shapes spanning x 100–300 and 200–500 give 200
        // and 300, so the bar is centred at 250 under the lower shape.
        double left = 0, right = m_window->width(), bottom = 0;
        for (const QGraphicsItem *item : selection) {
            const QRectF r = item->boundingRect();
            const QPointF bottomLeft = item->mapToScene(r.bottomLeft());
            const QPointF bottomRight = item->mapToScene(r.bottomRight());
            left = qMax(left, bottomLeft.x());
            right = qMin(right, bottomRight.x());
            bottom = qMax(bottom, bottomLeft.y());
        }
        const QPoint corner = toGlobal(QPointF((left + right) / 2, bottom));
        at = QPoint(corner.x() - m_bar->width() / 2, corner.y() + 5);
    }
    m_bar->move(at);
    m_bar->show();
    m_bar->raise();
}

void ItemEditing::hideEditBar()
{
    if (m_bar && m_bar->isVisible())
        m_bar->hide();
}

void ItemEditing::afterUndo(DrawScene *page)
{
    if (page->selectedItems().isEmpty())
        hideEditBar();
}

QList<QWidget *> ItemEditing::shownPanels() const
{
    QList<QWidget *> shown;
    if (m_bar && m_bar->isVisible())
        shown << m_bar;
    if (m_panel && m_panel->isVisible())
        shown << m_panel;
    return shown;
}

void ItemEditing::deleteItems()
{
    DrawScene *p = page();
    // deleteItem goes out only when something is selected; the bar is hidden either way.
    if (!p->selectedItems().isEmpty())
        emit p->deleteItem();
    hideEditBar();
}

void ItemEditing::copyItems()
{
    DrawScene *p = page();
    for (QGraphicsItem *item : p->selectedItems()) {
        // The original is deselected, so afterwards only the copies are selected.
        item->setSelected(false);
        QGraphicsItem *copy = shapeDuplicate(item);
        if (!copy)
            continue;
        // Each copy is moved 10 px right and 10 px down so it doesn't cover its original.
        copy->setPos(copy->pos() + QPointF(10, 10));
        // The push puts the copy on the page, selected.
        p->undoStack()->push(new AddShapeCommand(copy, p));
    }
    m_pages->tools()->setCurrentShapeId(0);
}

void ItemEditing::rotateItems()
{
    m_pages->tools()->setCurrentShapeId(1);
}

void ItemEditing::createGroup()
{
    DrawScene *p = page();
    p->createGroup(p->selectedItems(), true);
}

void ItemEditing::breakGroup()
{
    page()->destroyGroup();
}

void ItemEditing::saveItems()
{
    DrawScene *p = page();
    QString failure;
    // The failure lambda captures the local string by reference. The connection therefore lives
    // only for the synchronous save and is cut before the string goes out of scope.
    const QMetaObject::Connection told = connect(
        p, &DrawScene::pictureSaveFailed, this,
        [&failure](const QString &path, const QString &reason) { failure = path + QStringLiteral(":\n") + reason; });
    const bool saved = p->saveSelectionAsPicture(p->selectedItems());
    disconnect(told);
    if (saved)
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("错误提示："),
                    QStringLiteral("图片保存失败！\n") + failure, QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("pictureFailedBox"));
    DialogAbove::exec(box);
}

void ItemEditing::lockItems()
{
    hideEditBar();
    DrawScene *p = page();
    for (QGraphicsItem *item : p->selectedItems()) {
        // With both flags off, the shape can't be dragged or selected until it is unlocked.
        item->setSelected(false);
        item->setFlag(QGraphicsItem::ItemIsMovable, false);
        item->setFlag(QGraphicsItem::ItemIsSelectable, false);
        addUnlockButton(p, item);
    }
    p->update();
}

void ItemEditing::addUnlockButton(DrawScene *page, QGraphicsItem *item)
{
    // The button is a child of the window, not of the page, so showPage has to show and hide it
    // per page.
    auto *button = new QPushButton(m_window);
    button->setObjectName(QStringLiteral("unlockButton"));
    button->resize(kUnlockSide, kUnlockSide);
    button->setIcon(ResourcePicture::icon(QStringLiteral(":/res/edittool/unlock.png")));
    button->setToolTip(QStringLiteral("解锁当前对象"));
    // The page keeps the keyboard: Space on a focused button would press it.
    button->setFocusPolicy(Qt::NoFocus);
    // Scene point to global, then to window coordinates: just below the shape, half its bounding
    // height down plus 5 px.
    const QPoint at = m_window->mapFromGlobal(
        toGlobal(QPointF(item->x(), item->y() + item->boundingRect().height() / 2 + 5)));
    button->move(at.x() - kUnlockSide / 2, at.y());
    button->show();
    button->raise();
    m_unlockButtons.append({button, page});

    // The shape may be gone (the page cleared, its drawing undone and
    // forgotten) before its button is pressed.
    const QPointer<QObject> alive(dynamic_cast<QObject *>(item));
    const QPointer<DrawScene> onPage(page);
    // Returns the item only while it and its page are both alive and the item still lies on that
    // page; otherwise null.
    const auto shape = [alive, onPage, item]() -> QGraphicsItem * {
        return alive && onPage && item->scene() == onPage ? item : nullptr;
    };
    // The button is the context object, so the connection goes with the button. A click removes
    // the button even when the shape is already gone.
    connect(button, &QPushButton::clicked, button, [this, button, onPage, shape] {
        button->hide();
        button->deleteLater();
        QGraphicsItem *item = shape();
        if (!item)
            return;
        // Only the unlocked shape is selected, so the bar is placed for it alone.
        onPage->clearSelection();
        item->setFlag(QGraphicsItem::ItemIsMovable, true);
        item->setFlag(QGraphicsItem::ItemIsSelectable, true);
        item->setSelected(true);
        placeEditBar(onPage);
    });
    // A double click on the shape unlocks it too.
    connect(page, &DrawScene::sendUnlock, button, [this, button, onPage, shape] {
        QGraphicsItem *item = shape();
        if (!item || !button->isVisible())
            return;
        const QPointF cursor = m_view->mapToScene(m_view->viewport()->mapFromGlobal(QCursor::pos()));
        if (!item->contains(item->mapFromScene(cursor)))
            return;
        button->hide();
        button->deleteLater();
        placeEditBar(onPage);
    });
}

void ItemEditing::showPage(const DrawScene *page)
{
    hideEditBar();
    // Walks backwards so that removeAt doesn't shift entries that are still to be visited.
    for (int i = m_unlockButtons.size() - 1; i >= 0; --i) {
        const UnlockButton &unlock = m_unlockButtons.at(i);
        // A button used, or of a page freed, is gone for good.
        if (!unlock.button || !unlock.page) {
            if (unlock.button)
                unlock.button->deleteLater();
            m_unlockButtons.removeAt(i);
            continue;
        }
        // Buttons of other pages are only hidden; they show again when their page does.
        unlock.button->setVisible(unlock.page == page);
        if (unlock.page == page)
            unlock.button->raise();
    }
}

void ItemEditing::dropUnlockButtons()
{
    for (const UnlockButton &unlock : qAsConst(m_unlockButtons)) {
        if (unlock.button) {
            unlock.button->hide();
            unlock.button->deleteLater();
        }
    }
    m_unlockButtons.clear();
}

QList<QPushButton *> ItemEditing::unlockButtons() const
{
    QList<QPushButton *> buttons;
    for (const UnlockButton &unlock : m_unlockButtons) {
        if (unlock.button && unlock.button->isVisible())
            buttons << unlock.button;
    }
    return buttons;
}

void ItemEditing::readAttributes(const QGraphicsItem *item)
{
    const auto *shape = dynamic_cast<const GraphicsItem *>(item);
    if (!shape)
        return;
    const QPen pen = shape->pen();
    // The colour is stored opaque; the shape's alpha goes separately into m_attr.alpha.
    m_attr.color = pen.color();
    m_attr.color.setAlpha(255);
    m_attr.size = sizeOf(pen, shape->penSize());
    m_attr.alpha = shape->alpha();
    m_attr.hollow = shape->isHollow();
    m_attr.border = borderOf(pen);
}

void ItemEditing::showItemAttr()
{
    // Reset first, so a group flag left by an earlier opening can't regroup this selection.
    m_groupOpened = false;
    DrawScene *p = page();
    QList<QGraphicsItem *> selection = p->selectedItems();
    if (selection.isEmpty())
        return;
    // Only the first selected item is checked for being a group.
    if (selection.first()->type() == GraphicsItemGroup::Type) {
        // Its members are edited one by one, as one undoable ungrouping.
        QGraphicsItem *group = selection.first();
        // Only the group stays selected, so destroyGroup takes apart that group alone. The
        // selection is then read again; if it is empty, the panel doesn't open.
        p->clearSelection();
        group->setSelected(true);
        p->destroyGroup();
        m_groupOpened = true;
        selection = p->selectedItems();
        if (selection.isEmpty())
            return;
    }
    readAttributes(selection.first());
    // A new session keeps this opening's changes from merging with the previous opening's.
    ++m_session;

    itemAttr *panel = attributePanel();
    panel->setHollow(m_attr.hollow);
    panel->setColor(m_attr.color);
    panel->setPenSize(m_attr.size);
    panel->setAlpha(m_attr.alpha);
    panel->setLineType(m_attr.border);
    const itemEditTool *bar = editBar();
    panel->move(bar->x(), bar->y() + bar->height() + 5);
    panel->show();
    panel->raise();
}

void ItemEditing::closeItemAttr()
{
    if (m_panel)
        m_panel->hide();
    // From the program's own page, never from another program.
    if (m_bar && m_bar->isVisible() && QGuiApplication::focusWindow())
        m_bar->activateWindow();
    // Groups again whatever is selected now.
    if (m_groupOpened) {
        DrawScene *p = page();
        p->createGroup(p->selectedItems(), true);
        m_groupOpened = false;
    }
}

void ItemEditing::changeAttribute(ItemAttrChange::Kind kind)
{
    DrawScene *p = page();
    auto *change = new ItemAttrChange(kind, m_session);
    for (QGraphicsItem *item : p->selectedItems()) {
        auto *shape = dynamic_cast<GraphicsItem *>(item);
        ItemAttrChange::Look before;
        if (!shape || !ItemAttrChange::lookOf(item, &before))
            continue;
        // In-place restyle only for a hollow shape and a kind other than Fill; every other case
        // builds a copy.
        if (kind != ItemAttrChange::Fill && m_attr.hollow) {
            // An outline changes in place.
            ItemAttrChange::Look after = restyled(before, kind, m_attr);
            after.geometry = before.geometry;
            shape->setPen(after.pen);
            shape->setBrush(after.brush);
            shape->setPenColor(after.penColor);
            shape->setAlpha(after.alpha);
            shape->setPenSize(after.penSize);
            // Recomputes the geometry after a width change. The state captured afterwards is what
            // redo restores, so the shape already shows the change before the push.
            shapeUpdateCoordinate(item);
            after.geometry = captureShapeState(item);
            change->restyle(item, before, after);
            continue;
        }
        // A filled shape (or one that is filled or emptied) is replaced by
        // a copy made with the new attribute and its own other ones.
        const int size = kind == ItemAttrChange::Size ? m_attr.size : sizeOf(before.pen, before.penSize);
        // Opaque, because the alpha is passed separately.
        const QColor colour = kind == ItemAttrChange::Color ? m_attr.color : withAlpha(before.pen.color(), 255);
        const int alpha = kind == ItemAttrChange::Alpha ? m_attr.alpha : before.alpha;
        const int border = kind == ItemAttrChange::Border ? m_attr.border : borderOf(before.pen);
        // The copy takes m_attr.hollow whatever the kind, so a Fill change carries the new hollow
        // state.
        QGraphicsItem *copy = shape->copyWithItemAttr(size, colour, alpha, m_attr.hollow, border);
        if (!copy)
            continue;
        item->setSelected(false);
        change->replace(p, item, copy);
    }
    // No shape was changed or copied, so no empty undo step is left on the stack.
    if (change->isEmpty()) {
        delete change;
        return;
    }
    // push calls redo: restyle steps set the after look again, and replace steps remove the shape
    // and add the copy. The stack then tries to merge this change with the previous one of the
    // same id.
    p->undoStack()->push(change);
    p->update();
}
