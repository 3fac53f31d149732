/*
 * Connects a page's change signals to lambdas that push the matching command onto that page's own
 * undo stack. The page is both the sender and the context object, so the connections end when the
 * page is deleted.
 */
#include "PageUndo.h"

#include "DrawScene.h"
#include "commands.h"

#include <QGraphicsItem>
#include <QUndoStack>

void recordPageChanges(DrawScene *page)
{
    QObject::connect(page, &DrawScene::itemAdded, page, [page](QGraphicsItem *item) {
        page->undoStack()->push(new AddShapeCommand(item, page));
    });
    QObject::connect(page, &DrawScene::itemResize, page, [page](QGraphicsItem *item, int handle, QPointF scale) {
        page->undoStack()->push(new ResizeShapeCommand(item, handle, scale));
    });
    // A null item stands for the whole selection.
    QObject::connect(page, &DrawScene::itemMoved, page, [page](QGraphicsItem *item, QPointF delta) {
        if (item) {
            page->undoStack()->push(new MoveShapeCommand(item, delta));
            return;
        }
        // With no item, the move covers the page's selection; whether it carries on the previous
        // key move is read from the page.
        auto *move = new MoveShapeCommand(page, delta);
        move->setCarriesOn(page->keyMoveCarriesOn());
        page->undoStack()->push(move);
    });
    QObject::connect(page, &DrawScene::itemRotate, page, [page](QGraphicsItem *item, double oldAngle) {
        page->undoStack()->push(new RotateShapeCommand(item, oldAngle));
    });
    QObject::connect(page, &DrawScene::deleteItem, page, [page] {
        // A delete with nothing selected pushes no step, so the history gains no empty entry.
        if (!page->selectedItems().isEmpty())
            page->undoStack()->push(new RemoveShapeCommand(page, 1));
    });
    QObject::connect(page, &DrawScene::itemControl, page,
                     [page](QGraphicsItem *item, int handle, QPointF newPos, QPointF lastPos) {
                         page->undoStack()->push(new ControlShapeCommand(item, handle, newPos, lastPos));
                     });
}
