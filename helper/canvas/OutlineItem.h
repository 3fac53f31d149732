#pragma once

#include <QGraphicsPathItem>
#include <QObject>

// The dashed outline a tool shows while it drags an item. A QObject, so a
// tool notices when the page deletes it (a cleared page, a deleted page).
class OutlineItem : public QObject, public QGraphicsPathItem
{
public:
    explicit OutlineItem(const QPainterPath& path) : QGraphicsPathItem(path) {}
};
