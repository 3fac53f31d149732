#pragma once

#include <QGraphicsScene>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

class QGraphicsItem;

// A page item as commands hold it: it reads as null once the item is gone,
// so a command never touches an item something else deleted.
class ItemRef
{
public:
    ItemRef(QGraphicsItem* item = nullptr);
    QGraphicsItem* get() const { return m_tracked && !m_object ? nullptr : m_item; }

private:
    QGraphicsItem* m_item;
    QPointer<QObject> m_object;
    bool m_tracked;
};

// Every item has exactly one owner: its page while it is on one, else the
// one command whose state took it off (an undone add, a done remove, an
// undone group, a done ungroup). Such a command deletes the item when it
// is dropped while it still holds it.

class AddShapeCommand : public QUndoCommand
{
public:
    AddShapeCommand(QGraphicsItem* item, QGraphicsScene* scene, QUndoCommand* parent = nullptr);
    ~AddShapeCommand() override;
    void undo() override;
    void redo() override;

private:
    ItemRef m_item;
    QPointer<QGraphicsScene> m_page;
    QPointF m_initialPosition;
    bool m_holdsItem = false;
};

class RemoveShapeCommand : public QUndoCommand
{
public:
    // Mode 0: every shape of the page; 1: its selected shapes; else none.
    RemoveShapeCommand(QGraphicsScene* scene, int mode, QUndoCommand* parent = nullptr);
    RemoveShapeCommand(QGraphicsScene* scene, const QList<QGraphicsItem*>& items, QUndoCommand* parent = nullptr);
    ~RemoveShapeCommand() override;
    void undo() override;
    void redo() override;

private:
    // Topmost first.
    QList<ItemRef> m_items;
    // For each item, what lay right above it when it was removed.
    QList<ItemRef> m_above;
    QPointer<QGraphicsScene> m_page;
    [[maybe_unused]] int m_mode = 2;
    bool m_holdsItems = false;
};

class MoveShapeCommand : public QUndoCommand
{
public:
    enum { Id = 1233 };
    MoveShapeCommand(QGraphicsItem* item, QPointF delta, QUndoCommand* parent = nullptr);
    MoveShapeCommand(QGraphicsScene* scene, QPointF delta, QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;
    int id() const override { return Id; }
    // Joins a move marked as carrying on this one, of the same shapes.
    bool mergeWith(const QUndoCommand* command) override;
    void setCarriesOn(bool carriesOn) { m_carriesOn = carriesOn; }

private:
    void moveBy(const QPointF& delta);
    QList<QGraphicsItem*> shapes() const;

    QPointer<QGraphicsScene> m_page;
    ItemRef m_item;
    QList<ItemRef> m_items;
    QPointF m_delta;
    bool m_firstRedo = true;
    bool m_carriesOn = false;
};

// A rotation; when the rotation tool made it, undo and redo also put back
// the pivot it turned about, so the item lands exactly where it was.
class RotateShapeCommand : public QUndoCommand
{
public:
    RotateShapeCommand(QGraphicsItem* item, double oldAngle, QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;

private:
    ItemRef m_item;
    double m_oldAngle;
    double m_newAngle;
    QVariant m_before;
    QVariant m_after;
};

// One resize drag of one handle. Undo puts back the geometry from before
// the drag and redo the one after it, exactly, whatever scale the drag
// passed through.
class ResizeShapeCommand : public QUndoCommand
{
public:
    enum { Id = 1234 };
    ResizeShapeCommand(QGraphicsItem* item, int handle, QPointF scale, QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand* command) override;

    int handle() const { return m_handle; }
    int undoHandle() const { return m_undoHandle; }
    QPointF scale() const { return m_scale; }

    // The handle undo stretches about after a drag through the opposite
    // side, from the signs of the total scale; 0 when none applies.
    static int undoHandleFor(int handle, const QPointF& scale);

private:
    ItemRef m_item;
    int m_handle;
    int m_undoHandle = 0;
    QPointF m_scale;
    bool m_firstRedo = true;
    int m_drag;
    QVariant m_before;
    QVariant m_after;
};

// One drag of one control point; undo and redo put back the exact outline.
class ControlShapeCommand : public QUndoCommand
{
public:
    enum { Id = 1235 };
    ControlShapeCommand(QGraphicsItem* item, int handle, QPointF newPos, QPointF lastPos,
                        QUndoCommand* parent = nullptr);
    void undo() override;
    void redo() override;
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand* command) override;

private:
    ItemRef m_item;
    int m_handle;
    QPointF m_lastPos;
    QPointF m_newPos;
    bool m_firstRedo = true;
    int m_drag;
    QVariant m_before;
    QVariant m_after;
};

class GroupShapeCommand : public QUndoCommand
{
public:
    GroupShapeCommand(QGraphicsItem* group, QGraphicsScene* scene, QUndoCommand* parent = nullptr);
    ~GroupShapeCommand() override;
    void undo() override;
    void redo() override;
    // The group is on its page already and stays unselected at the push
    // (a document read): the first redo leaves it as it is.
    void setPlaced() { m_placed = true; }

private:
    QList<ItemRef> m_members;
    ItemRef m_group;
    QPointer<QGraphicsScene> m_page;
    bool m_placed = false;
    bool m_regroup = false;
    bool m_holdsGroup = false;
};

class UnGroupShapeCommand : public QUndoCommand
{
public:
    UnGroupShapeCommand(QGraphicsItem* group, QGraphicsScene* scene, QUndoCommand* parent = nullptr);
    ~UnGroupShapeCommand() override;
    void undo() override;
    void redo() override;

private:
    QList<ItemRef> m_members;
    ItemRef m_group;
    QPointer<QGraphicsScene> m_page;
    bool m_holdsGroup = false;
};
