/*
 * Builds one undo step for the attribute panel out of sub-commands: a RestyleStep swaps a captured
 * Look on a shape in place, and a pair of remove and add commands replaces a shape by its restyled
 * copy. redo runs the steps in the order they were added and undo runs them backwards. mergeWith
 * appends another change's steps when its kind and session match, so the many changes of one panel
 * opening become a single undo.
 */
#include "ItemAttrChange.h"

#include "GraphicsItem.h"
#include "ShapeState.h"
#include "commands.h"

#include <QGraphicsScene>

namespace {

void setLook(QGraphicsItem *item, const ItemAttrChange::Look &look)
{
    // Items that are not a GraphicsItem are left as they are. A null item also ends here, because
    // dynamic_cast of null gives null.
    auto *shape = dynamic_cast<GraphicsItem *>(item);
    if (!shape)
        return;
    shape->setPen(look.pen);
    shape->setBrush(look.brush);
    shape->setPenColor(look.penColor);
    shape->setAlpha(look.alpha);
    shape->setPenSize(look.penSize);
    // The outline as it was, announced as a change of geometry: the pen's
    // width changes the area the shape covers.
    restoreShapeState(item, look.geometry);
    shape->update();
    if (item->scene())
        item->scene()->update();
}

// A shape restyled in place.
class RestyleStep : public QUndoCommand
{
public:
    RestyleStep(QGraphicsItem *item, const ItemAttrChange::Look &before, const ItemAttrChange::Look &after)
        : m_item(item)
        , m_before(before)
        , m_after(after)
    {
    }
    void undo() override { setLook(m_item.get(), m_before); }
    void redo() override { setLook(m_item.get(), m_after); }

private:
    ItemRef m_item;
    ItemAttrChange::Look m_before;
    ItemAttrChange::Look m_after;
};

} // namespace

bool ItemAttrChange::lookOf(const QGraphicsItem *item, Look *look)
{
    const auto *shape = dynamic_cast<const GraphicsItem *>(item);
    if (!shape)
        return false;
    look->pen = shape->pen();
    look->brush = shape->brush();
    look->penColor = shape->penColor();
    look->alpha = shape->alpha();
    look->penSize = shape->penSize();
    look->geometry = captureShapeState(item);
    return true;
}

ItemAttrChange::ItemAttrChange(Kind kind, quint64 session, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_kind(kind)
    , m_session(session)
{
    setText(QObject::tr("Change attributes"));
}

ItemAttrChange::~ItemAttrChange() = default;

void ItemAttrChange::restyle(QGraphicsItem *item, const Look &before, const Look &after)
{
    m_steps.push_back(std::make_shared<RestyleStep>(item, before, after));
}

void ItemAttrChange::replace(QGraphicsScene *page, QGraphicsItem *shape, QGraphicsItem *copy)
{
    // The removal goes in before the add. Redo therefore takes the shape off before the copy comes
    // on, and undo, walking backwards, takes the copy off before the shape returns.
    m_steps.push_back(std::make_shared<RemoveShapeCommand>(page, QList<QGraphicsItem *>{shape}));
    m_steps.push_back(std::make_shared<AddShapeCommand>(copy, page));
}

void ItemAttrChange::redo()
{
    for (const auto &step : m_steps)
        step->redo();
}

void ItemAttrChange::undo()
{
    // Reverse order, so that steps which build on earlier ones are unwound first.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
        (*step)->undo();
}

bool ItemAttrChange::mergeWith(const QUndoCommand *command)
{
    // QUndoStack offers a merge only between commands with the same id(), so the cast always meets
    // another ItemAttrChange.
    const auto *other = static_cast<const ItemAttrChange *>(command);
    if (other->m_kind != m_kind || other->m_session != m_session)
        return false;
    // Only the shared pointers are copied. When the stack deletes the merged command, its steps
    // live on in this one.
    m_steps.insert(m_steps.end(), other->m_steps.begin(), other->m_steps.end());
    return true;
}
