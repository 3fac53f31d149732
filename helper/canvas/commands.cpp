/*
 * Implements the undo commands for shapes on a page (a QGraphicsScene): add, remove, move, rotate,
 * resize, control-point drag, group and ungroup. Items are reached through ItemRef. A command that
 * takes an item off the page sets a holds flag, and its destructor then deletes the item if it is
 * still off any scene and has no parent. Rotate, resize and control restore a captured shape state
 * when the item carried one under PressStateKey at construction, and otherwise apply the geometry
 * change again. The first redo of move, resize and control changes nothing, because the change was
 * already made when the command was pushed. mergeWith folds the commands of one drag into one.
 */
#include "commands.h"

#include <QGraphicsItemGroup>
#include <QHash>
#include <QSet>
#include <QObject>

#include <utility>

#include "ShapeState.h"
#include "SizeHandleRect.h"

namespace {
QString fixed(double value)
{
    // Gives a width of 8 with 2 decimals, so 1.5 becomes "    1.50".
    return QStringLiteral("%1").arg(value, 8, 'f', 2);
}

bool inGroup(const QGraphicsItem* item)
{
    // Items whose parent is a group are left to that group by removal and its undo.
    return dynamic_cast<QGraphicsItemGroup*>(item->parentItem()) != nullptr;
}

// Deletes an item its holder took off the page, unless something has put
// it somewhere since.
void deleteIfHeld(QGraphicsItem* item)
{
    // A null item, an item back on a scene or an item under a parent is left alone.
    if (item && !item->scene() && !item->parentItem())
        delete item;
}

QList<QGraphicsItem*> groupMembers(QGraphicsItem* group)
{
    QList<QGraphicsItem*> list;
    if (group) {
        for (QGraphicsItem* child : group->childItems()) {
            // SizeHandleRect keeps QGraphicsRectItem's type, so this skips handles and also any
            // plain rectangle item among the children.
            if (child->type() != SizeHandleRect::Type)
                list.append(child);
        }
    }
    return list;
}

QList<ItemRef> refs(const QList<QGraphicsItem*>& items)
{
    QList<ItemRef> list;
    for (QGraphicsItem* item : items)
        list.append(ItemRef(item));
    return list;
}

int dragOf(const QGraphicsItem* item)
{
    // Gives 0 for a null item, and also for an item with no serial, since an invalid QVariant
    // converts to 0.
    return item ? item->data(DragSerialKey).toInt() : 0;
}

QVariant pressStateOf(const QGraphicsItem* item)
{
    // An invalid QVariant tells the commands that no shape state was saved at the press.
    return item ? item->data(PressStateKey) : QVariant();
}

void repaint(QGraphicsItem* item)
{
    if (!item)
        return;
    item->update();
    // The whole page is updated too, so the area the item covered before the change is repainted.
    if (item->scene())
        item->scene()->update();
}
}

// The dynamic_cast gives null for items that are not QObjects, so m_tracked is false for them.
ItemRef::ItemRef(QGraphicsItem* item)
    : m_item(item), m_object(dynamic_cast<QObject*>(item)), m_tracked(m_object != nullptr)
{
}

// ---------------------------------------------------------------- add

AddShapeCommand::AddShapeCommand(QGraphicsItem* item, QGraphicsScene* scene, QUndoCommand* parent)
    : QUndoCommand(parent), m_item(item), m_page(scene), m_initialPosition(item ? item->pos() : QPointF())
{
}

AddShapeCommand::~AddShapeCommand()
{
    // The item is deleted only when the last step was an undo that took it off the page.
    if (m_holdsItem)
        deleteIfHeld(m_item.get());
}

void AddShapeCommand::redo()
{
    QGraphicsItem* item = m_item.get();
    // After redo the page has the item again, so the destructor must not delete it.
    m_holdsItem = false;
    if (!item || !m_page)
        return;
    if (!item->scene())
        m_page->addItem(item);
    item->setSelected(true);
    // Puts the item back at the position it had when the command was made.
    item->setPos(m_initialPosition);
    m_page->update();
}

void AddShapeCommand::undo()
{
    QGraphicsItem* item = m_item.get();
    if (!item || !m_page)
        return;
    // An item already moved to another scene is not removed, and is not held either.
    if (item->scene() == m_page) {
        m_page->removeItem(item);
        m_holdsItem = true;
    }
    m_page->update();
}

// ---------------------------------------------------------------- remove

RemoveShapeCommand::RemoveShapeCommand(QGraphicsScene* scene, int mode, QUndoCommand* parent)
    : QUndoCommand(parent), m_page(scene), m_mode(mode)
{
    // Mode 0 takes every shape and mode 1 takes only selected ones. Any other mode leaves the list
    // empty, so the command moves nothing.
    if (!scene || (mode != 0 && mode != 1))
        return;
    // Only whole shapes are taken, topmost first: members and handles go
    // with their parent, the page's own helper items stay.
    for (QGraphicsItem* item : topLevelStackingOrder(scene)) {
        if (isShape(item) && (mode == 0 || item->isSelected()))
            m_items.append(ItemRef(item));
    }
}

RemoveShapeCommand::RemoveShapeCommand(QGraphicsScene* scene, const QList<QGraphicsItem*>& items,
                                       QUndoCommand* parent)
    : QUndoCommand(parent), m_page(scene), m_mode(1)
{
    if (!scene)
        return;
    // m_items follows the page's stacking order, not the order of items. Listed items that this
    // order does not contain are left out.
    for (QGraphicsItem* item : topLevelStackingOrder(scene)) {
        if (items.contains(item))
            m_items.append(ItemRef(item));
    }
}

RemoveShapeCommand::~RemoveShapeCommand()
{
    // Items are held only after a redo that no undo has followed.
    if (!m_holdsItems)
        return;
    for (const ItemRef& ref : qAsConst(m_items))
        deleteIfHeld(ref.get());
}

void RemoveShapeCommand::redo()
{
    // What stayed right above each item, so that undo puts it back under
    // the same items.
    m_above.clear();
    if (m_page) {
        QSet<const QGraphicsItem*> removed;
        for (const ItemRef& ref : qAsConst(m_items))
            removed.insert(ref.get());
        QHash<const QGraphicsItem*, QGraphicsItem*> above;
        QGraphicsItem* stayed = nullptr;
        // Walks topmost first, remembering the nearest item that stays. For an order A, B, C with
        // B and C removed, both B and C map to A; a removed item with nothing staying above it
        // maps to null.
        for (QGraphicsItem* item : topLevelStackingOrder(m_page)) {
            if (removed.contains(item))
                above.insert(item, stayed);
            else
                stayed = item;
        }
        for (const ItemRef& ref : qAsConst(m_items))
            m_above.append(ItemRef(above.value(ref.get())));
    }
    for (const ItemRef& ref : qAsConst(m_items)) {
        QGraphicsItem* item = ref.get();
        // Grouped items stay in their group and go with it.
        if (item && !inGroup(item) && m_page && item->scene() == m_page)
            m_page->removeItem(item);
    }
    m_holdsItems = true;
    setText(QObject::tr("Redo Delete %1").arg(m_items.size()));
}

void RemoveShapeCommand::undo()
{
    // Bottom first, each under the item it lay under.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        QGraphicsItem* item = m_items.at(i).get();
        // Items that are already on a scene or are grouped are skipped.
        if (!item || inGroup(item) || !m_page || item->scene())
            continue;
        m_page->addItem(item);
        // m_above is empty when redo ran without a page, and this check covers that.
        QGraphicsItem* above = i < m_above.size() ? m_above.at(i).get() : nullptr;
        // stackBefore only orders siblings, so both items must be top-level on this page.
        if (above && above->scene() == m_page && !above->parentItem() && !item->parentItem())
            item->stackBefore(above);
    }
    m_holdsItems = false;
    if (m_page)
        m_page->update();
    setText(QObject::tr("Undo Delete %1").arg(m_items.size()));
}

// ---------------------------------------------------------------- move

MoveShapeCommand::MoveShapeCommand(QGraphicsItem* item, QPointF delta, QUndoCommand* parent)
    : QUndoCommand(parent), m_item(item), m_delta(delta)
{
}

MoveShapeCommand::MoveShapeCommand(QGraphicsScene* scene, QPointF delta, QUndoCommand* parent)
    : QUndoCommand(parent), m_page(scene), m_delta(delta)
{
    if (scene)
        m_items = refs(scene->selectedItems());
}

void MoveShapeCommand::moveBy(const QPointF& delta)
{
    if (QGraphicsItem* item = m_item.get()) {
        item->setPos(item->pos() + delta);
        // The single-item form repaints its item; the selection form relies on the page update
        // below.
        repaint(item);
    }
    for (const ItemRef& ref : qAsConst(m_items)) {
        if (QGraphicsItem* item = ref.get())
            item->setPos(item->pos() + delta);
    }
    if (m_page)
        m_page->update();
}

QList<QGraphicsItem*> MoveShapeCommand::shapes() const
{
    // The list starts with m_item even when it is null, so two commands compare equal only if they
    // were built the same way.
    QList<QGraphicsItem*> items{m_item.get()};
    for (const ItemRef& ref : m_items)
        items << ref.get();
    return items;
}

bool MoveShapeCommand::mergeWith(const QUndoCommand* command)
{
    if (command->id() != Id)
        return false;
    const auto* other = static_cast<const MoveShapeCommand*>(command);
    // Merges only while this command has not been undone and other carries on the same page and
    // shapes. Deltas add up: (3, 0) then (2, 1) gives (5, 1), undone in one step.
    if (!other->m_carriesOn || !m_firstRedo || other->m_page != m_page || other->shapes() != shapes())
        return false;
    m_delta += other->m_delta;
    return true;
}

void MoveShapeCommand::redo()
{
    // The first redo is the push itself, made after the shapes were already moved.
    if (!m_firstRedo)
        moveBy(m_delta);
    setText(QObject::tr("Redo Move %1,%2").arg(m_delta.x()).arg(m_delta.y()));
}

void MoveShapeCommand::undo()
{
    moveBy(-m_delta);
    // After an undo, every redo moves the shapes again.
    m_firstRedo = false;
    setText(QObject::tr("Undo Move %1,%2").arg(-m_delta.x()).arg(-m_delta.y()));
}

// ---------------------------------------------------------------- rotate

RotateShapeCommand::RotateShapeCommand(QGraphicsItem* item, double oldAngle, QUndoCommand* parent)
    : QUndoCommand(parent), m_item(item), m_oldAngle(oldAngle), m_newAngle(item ? item->rotation() : 0),
      m_before(pressStateOf(item))
{
    // The after-state is captured at construction, when the rotation has already been applied, and
    // only when a press state was saved.
    if (m_before.isValid())
        m_after = captureShapeState(item);
}

void RotateShapeCommand::redo()
{
    if (QGraphicsItem* item = m_item.get()) {
        if (m_after.isValid())
            restoreShapeState(item, m_after);
        else
            item->setRotation(m_newAngle);
        repaint(item);
    }
    setText(QObject::tr("Redo Rotate %1").arg(m_newAngle));
}

void RotateShapeCommand::undo()
{
    if (QGraphicsItem* item = m_item.get()) {
        if (m_before.isValid())
            restoreShapeState(item, m_before);
        else
            item->setRotation(m_oldAngle);
        repaint(item);
    }
    setText(QObject::tr("Undo Rotate %1").arg(m_newAngle));
}

// ---------------------------------------------------------------- resize

ResizeShapeCommand::ResizeShapeCommand(QGraphicsItem* item, int handle, QPointF scale, QUndoCommand* parent)
    : QUndoCommand(parent), m_item(item), m_handle(handle), m_scale(scale), m_drag(dragOf(item)),
      m_before(pressStateOf(item))
{
}

int ResizeShapeCommand::undoHandleFor(int handle, const QPointF& scale)
{
    // Columns: sx < 0 only, sy < 0 only, both < 0.
    static const int table[8][3] = {{3, 7, 5}, {0, 6, 6}, {1, 5, 7}, {8, 0, 8},
                                    {7, 3, 1}, {0, 2, 2}, {5, 1, 3}, {4, 0, 4}};
    // Handles outside 1 to 8 and scales with no negative factor give 0, which means undo uses the
    // drag's own handle.
    if (handle < 1 || handle > 8)
        return 0;
    const bool nx = scale.x() < 0, ny = scale.y() < 0;
    if (!nx && !ny)
        return 0;
    // Picks the column by which factors are negative. For example, handle 2 with both factors
    // negative reads table[1][2], which is 6.
    return table[handle - 1][nx && ny ? 2 : nx ? 0 : 1];
}

void ResizeShapeCommand::redo()
{
    QGraphicsItem* item = m_item.get();
    if (!m_firstRedo && item) {
        if (m_after.isValid()) {
            restoreShapeState(item, m_after);
        } else {
            // Stretches about the handle opposite m_handle, as the drag did.
            shapeStretch(item, m_handle, m_scale.x(), m_scale.y(), shapeOpposite(item, m_handle));
            shapeUpdateCoordinate(item);
        }
        repaint(item);
    }
    setText(QObject::tr("Redo Resize %1,%2 ,handle:%3").arg(fixed(m_scale.x()), fixed(m_scale.y())).arg(m_handle));
}

void ResizeShapeCommand::undo()
{
    QGraphicsItem* item = m_item.get();
    // A merged drag whose scale turned negative is undone through the handle from undoHandleFor.
    const int h = m_undoHandle != 0 ? m_undoHandle : m_handle;
    if (item) {
        if (m_before.isValid()) {
            // The after-state is captured at each undo, so the next redo returns exactly to the
            // shape as it was before that undo.
            m_after = captureShapeState(item);
            restoreShapeState(item, m_before);
        } else {
            // Applies the inverse factors, so a scale of (2, 0.5) is undone with (0.5, 2).
            shapeStretch(item, h, 1 / m_scale.x(), 1 / m_scale.y(), shapeOpposite(item, h));
            shapeUpdateCoordinate(item);
        }
        repaint(item);
    }
    m_firstRedo = false;
    setText(QObject::tr("Undo Resize %1,%2 ,handle:%3").arg(fixed(1 / m_scale.x()), fixed(1 / m_scale.y())).arg(h));
}

bool ResizeShapeCommand::mergeWith(const QUndoCommand* command)
{
    if (command->id() != Id)
        return false;
    const auto* other = static_cast<const ResizeShapeCommand*>(command);
    // Merges only commands for the same live item, the same handle and the same drag serial.
    if (other->m_item.get() != m_item.get() || !m_item.get() || other->m_handle != m_handle
        || other->m_drag != m_drag)
        return false;
    // The later scale replaces the kept one instead of multiplying it, while m_before stays this
    // command's, so undo goes back to before the whole drag.
    m_scale = other->m_scale;
    m_undoHandle = undoHandleFor(m_handle, m_scale);
    setText(QObject::tr(" mergeWith Resize %1,%2,%3,%4")
                .arg(fixed(m_scale.x()), fixed(m_scale.y()))
                .arg(m_handle)
                .arg(m_undoHandle));
    return true;
}

// ---------------------------------------------------------------- control

ControlShapeCommand::ControlShapeCommand(QGraphicsItem* item, int handle, QPointF newPos, QPointF lastPos,
                                         QUndoCommand* parent)
    : QUndoCommand(parent), m_item(item), m_handle(handle), m_lastPos(lastPos), m_newPos(newPos),
      m_drag(dragOf(item)), m_before(pressStateOf(item))
{
}

void ControlShapeCommand::redo()
{
    QGraphicsItem* item = m_item.get();
    if (!m_firstRedo && item) {
        if (m_after.isValid()) {
            restoreShapeState(item, m_after);
        } else {
            shapeControl(item, m_handle, m_newPos);
            shapeUpdateCoordinate(item);
        }
        repaint(item);
    }
    setText(QObject::tr("Redo Control %1,%2").arg(m_newPos.x()).arg(m_newPos.y()));
}

void ControlShapeCommand::undo()
{
    if (QGraphicsItem* item = m_item.get()) {
        if (m_before.isValid()) {
            m_after = captureShapeState(item);
            restoreShapeState(item, m_before);
        } else {
            shapeControl(item, m_handle, m_lastPos);
            shapeUpdateCoordinate(item);
        }
        repaint(item);
    }
    m_firstRedo = false;
    setText(QObject::tr("Undo Control %1,%2").arg(m_lastPos.x()).arg(m_lastPos.y()));
}

bool ControlShapeCommand::mergeWith(const QUndoCommand* command)
{
    if (command->id() != Id)
        return false;
    const auto* other = static_cast<const ControlShapeCommand*>(command);
    if (other->m_item.get() != m_item.get() || !m_item.get() || other->m_handle != m_handle
        || other->m_drag != m_drag)
        return false;
    // Both positions are taken from the latest command, while m_before stays the first one's.
    m_lastPos = other->m_lastPos;
    m_newPos = other->m_newPos;
    setText(QObject::tr(" mergeWith Control %1,%2,%3").arg(m_newPos.x()).arg(m_newPos.y()).arg(m_handle));
    return true;
}

// ---------------------------------------------------------------- group

namespace {
void regroup(QGraphicsItemGroup* group, QGraphicsScene* page, const QList<ItemRef>& members)
{
    // On the page first, so members never leave it while they join.
    if (!group->scene() && page)
        page->addItem(group);
    for (const ItemRef& ref : members) {
        QGraphicsItem* item = ref.get();
        if (!item)
            continue;
        item->setSelected(false);
        // Members are deselected, and members already in a group are not added again.
        if (!inGroup(item))
            group->addToGroup(item);
    }
    group->setSelected(true);
}

void breakUp(QGraphicsItemGroup* group, QGraphicsScene* page, bool updateMembers)
{
    group->setSelected(false);
    for (QGraphicsItem* item : groupMembers(group)) {
        group->removeFromGroup(item);
        item->setSelected(true);
        // Only ungrouping redo updates the coordinates of members that leave the group; undoing a
        // group does not.
        if (updateMembers && item->type() != SizeHandleRect::Type)
            shapeUpdateCoordinate(item);
    }
    // The group leaves the page only if it is on this page.
    if (page && group->scene() == page)
        page->removeItem(group);
}
}

GroupShapeCommand::GroupShapeCommand(QGraphicsItem* group, QGraphicsScene* scene, QUndoCommand* parent)
    : QUndoCommand(parent), m_members(refs(groupMembers(group))), m_group(group), m_page(scene)
{
}

GroupShapeCommand::~GroupShapeCommand()
{
    if (m_holdsGroup)
        deleteIfHeld(m_group.get());
}

void GroupShapeCommand::redo()
{
    auto* group = dynamic_cast<QGraphicsItemGroup*>(m_group.get());
    if (group) {
        // After an undo the group was broken up, so redo rebuilds it from the recorded members.
        if (m_regroup) {
            regroup(group, m_page, m_members);
        } else if (!std::exchange(m_placed, false)) {
            group->setSelected(true);
            if (!group->scene() && m_page)
                m_page->addItem(group);
        }
        if (m_page)
            m_page->update();
    }
    m_holdsGroup = false;
    setText(QObject::tr("Redo Group %1").arg(m_members.size()));
}

void GroupShapeCommand::undo()
{
    if (auto* group = dynamic_cast<QGraphicsItemGroup*>(m_group.get())) {
        breakUp(group, m_page, false);
        // The group is held only if breaking it up took it off a scene.
        m_holdsGroup = !group->scene();
        if (m_page)
            m_page->update();
    }
    m_regroup = true;
    setText(QObject::tr("Undo Group %1").arg(m_members.size()));
}

UnGroupShapeCommand::UnGroupShapeCommand(QGraphicsItem* group, QGraphicsScene* scene, QUndoCommand* parent)
    : QUndoCommand(parent), m_members(refs(groupMembers(group))), m_group(group), m_page(scene)
{
}

UnGroupShapeCommand::~UnGroupShapeCommand()
{
    if (m_holdsGroup)
        deleteIfHeld(m_group.get());
}

void UnGroupShapeCommand::redo()
{
    if (auto* group = dynamic_cast<QGraphicsItemGroup*>(m_group.get())) {
        breakUp(group, m_page, true);
        // As with grouping, the group is held only when it ended off every scene.
        m_holdsGroup = !group->scene();
        if (m_page)
            m_page->update();
    }
    setText(QObject::tr("Redo UnGroup %1").arg(m_members.size()));
}

void UnGroupShapeCommand::undo()
{
    if (auto* group = dynamic_cast<QGraphicsItemGroup*>(m_group.get())) {
        regroup(group, m_page, m_members);
        if (m_page)
            m_page->update();
    }
    // regroup has put the group back on the page, so the destructor must not delete it.
    m_holdsGroup = false;
    setText(QObject::tr("Undo UnGroup %1").arg(m_members.size()));
}
