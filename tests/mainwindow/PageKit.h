#pragma once

// Drawing on the main window's page the way a teacher does: real pointer
// events through the X server.

#include <QGraphicsItem>
#include <QPoint>
#include <QTest>
#include <QUndoStack>

#include "DrawScene.h"
#include "XDoTool.h"

namespace PageKit {

// Shapes on a page, without their handles or the page's own hover frame.
inline int shapeCount(const DrawScene *page)
{
    int n = 0;
    for (const QGraphicsItem *item : page->items())
        n += (!item->parentItem() && item->type() > QGraphicsItem::UserType) ? 1 : 0;
    return n;
}

// A pen stroke from one point to another through its middle, returning once
// the page has recorded it: the shape shows at the press, the undo step
// comes with the release.
inline bool strokeOn(DrawScene *page, const QPoint &from, const QPoint &to)
{
    const int steps = page->undoStack()->count();
    const QPoint middle = (from + to) / 2;
    if (!XDoTool::exec({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"})
        || !XDoTool::exec({"mousemove", QString::number(middle.x()), QString::number(middle.y())})
        || !XDoTool::exec({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"}))
        return false;
    return QTest::qWaitFor([&] { return page->undoStack()->count() == steps + 1; }, 10000);
}

} // namespace PageKit
