// The single keys pressed on a page: pen colours, sizes and types, turning,
// deleting and nudging the selection, and turning pages.
#include "Helper.h"

#include "DrawScene.h"
#include "PageKeys.h"
#include "ShapeState.h"
#include "TextEntry.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>

namespace {

// Turns the selection by `degrees` about each shape's middle, one undo step
// per shape; with nothing selected the whole view turns a quarter.
void turn(DrawScene *page, QGraphicsView *view, double itemDegrees, double viewDegrees)
{
    const QList<QGraphicsItem *> selection = page->selectedItems();
    if (selection.isEmpty()) {
        view->rotate(viewDegrees);
        return;
    }
    for (QGraphicsItem *item : selection) {
        const double before = item->rotation();
        item->setTransformOriginPoint(shapeFrameRect(item).center());
        item->setRotation(before + itemDegrees);
        emit page->itemRotate(item, before);
    }
}

QPointF nudge(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QPointF(-5, 0);
    case Qt::Key_Up:
        return QPointF(0, -5);
    case Qt::Key_Right:
        return QPointF(5, 0);
    case Qt::Key_Down:
        return QPointF(0, 5);
    default:
        return QPointF();
    }
}

} // namespace

void Helper::onSceneKeyPress(DrawScene *page, QKeyEvent *event)
{
    // The teacher is typing a text.
    if (m_text->isOpen())
        return;
    const int key = event->key();
    const bool hasSelection = !page->selectedItems().isEmpty();
    const QColor colour = PageKeys::penColour(key);
    const QString type = PageKeys::penType(key);

    PenState pen = m_tools->pen();
    if (colour.isValid()) {
        pen.color = colour;
    } else if (!type.isEmpty()) {
        emit page->sendPenType(type);
    } else if (!nudge(key).isNull()) {
        if (hasSelection) {
            emit page->hideItemEditTool();
            const QPointF d = nudge(key);
            for (QGraphicsItem *item : page->selectedItems())
                item->setPos(item->pos() + d);
            // One undo step when the key is let go (DrawScene::keyReleaseEvent).
            page->addKeyMove(d);
            update();
        }
    } else {
        switch (key) {
        case Qt::Key_Space:
            turn(page, m_view, -2, -90);
            break;
        case Qt::Key_Return:
            turn(page, m_view, 2, 90);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            pen.size = qMin(70, pen.size + 1);
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            pen.size = qMax(1, pen.size - 1);
            break;
        case Qt::Key_Delete:
            if (hasSelection) {
                emit page->deleteItem();
                emit page->hideItemEditTool();
                update();
            }
            break;
        case Qt::Key_PageUp:
            emit page->prevPage();
            break;
        case Qt::Key_PageDown:
            emit page->nextPage();
            break;
        default:
            break;
        }
    }
    emit page->sendPenColor(pen.color);
    emit page->sendPendSize(pen.size);
    emit page->mouseInfoEvent();
}
