#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QUndoCommand>
#include <QVariant>

#include <memory>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;

// One change of the attribute panel on the selected shapes, as one undo
// step: shapes restyled in place and shapes replaced by restyled copies.
// Further changes of the same attribute made while the panel stays open
// on the same shapes (a slider dragged, a size typed digit by digit) join
// the step, so that one undo brings back exactly the shapes from before.
class ItemAttrChange : public QUndoCommand
{
public:
    enum { Id = 1236 };
    // What the panel changed.
    enum Kind { Size, Color, Alpha, Border, Fill };

    // How a shape looks: what an in-place change sets and its undo puts back.
    struct Look
    {
        QPen pen;
        QBrush brush;
        QColor penColor;
        int alpha = 255;
        int penSize = 0;
        QVariant geometry;
    };
    // The look of a single shape; false for items that are no single shape.
    static bool lookOf(const QGraphicsItem *item, Look *look);

    // `session` names one opening of the panel.
    ItemAttrChange(Kind kind, quint64 session, QUndoCommand *parent = nullptr);
    ~ItemAttrChange() override;

    // The shape takes `after` at the first redo; undo gives it `before`.
    void restyle(QGraphicsItem *item, const Look &before, const Look &after);
    // The copy takes the shape's place on the page at the first redo; undo
    // puts the shape back where it lay and takes the copy off.
    void replace(QGraphicsScene *page, QGraphicsItem *shape, QGraphicsItem *copy);
    bool isEmpty() const { return m_steps.empty(); }

    void undo() override;
    void redo() override;
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand *command) override;

private:
    Kind m_kind;
    quint64 m_session;
    // Shared, so that a change merged into this one gives its steps over
    // while the stack deletes it.
    std::vector<std::shared_ptr<QUndoCommand>> m_steps;
};
