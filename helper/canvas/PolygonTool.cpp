/*
 * Draws the point-based shapes through press, move and release. A line is made on the press with
 * its start and a moving end, follows the drag through its last handle, and at release is reported
 * or, when too short, deleted. A polygon or curve gains a point at each left press and ends on a
 * right press, a double click, endEntry, or a press or move on another page. A pen path gains a
 * point at each move and is reported at release. The item in progress lives in m_drawItem between
 * events, while the registry carries the press and last points, the select mode and the dragged
 * handle.
 */
#include "PolygonTool.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>

#include <QtMath>

#include <cmath>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ShapeGeometry.h"
#include "ShapeKinds.h"

namespace {
// Lines, polygons and curves smaller than this are taken for a click and
// dropped.
constexpr double kMinimumLineLength = 4.0;
}

// m_kind stays null for an id no kind has; every family test then answers false, so createItem
// makes nothing.
PolygonTool::PolygonTool(int id, DrawToolRegistry& tools) : DrawTool(id, tools), m_kind(ShapeKinds::byId(id)) {}

bool PolygonTool::isFamily(ShapeFamily family) const
{
    return m_kind && m_kind->family == family;
}

bool PolygonTool::isLine() const
{
    return isFamily(ShapeFamily::Line);
}

bool PolygonTool::isEntryShape() const
{
    return isFamily(ShapeFamily::Polygon) || isFamily(ShapeFamily::Curve);
}

bool PolygonTool::isPenPath() const
{
    return isFamily(ShapeFamily::PenPath);
}

void PolygonTool::forgetScene(DrawScene* scene)
{
    // The item is not deleted here; the tool only lets go of it.
    if (m_drawItem && m_drawItem->scene() == scene)
        endStroke();
}

bool PolygonTool::finishElsewhere(const DrawScene* scene)
{
    if (!m_drawItem || m_drawItem->scene() == scene)
        return false;
    // A polygon or curve begun on another page is recorded there, so that
    // page's undo history holds it.
    if (isEntryShape()) {
        if (auto* own = qobject_cast<DrawScene*>(m_drawItem->scene()))
            finishEntry(own);
    }
    // A line or pen path begun elsewhere stays on its own page unrecorded; the tool only lets go
    // of it.
    endStroke();
    return true;
}

bool PolygonTool::endEntry(DrawScene* scene)
{
    if (!isEntryShape() || !m_drawItem)
        return false;
    // The item has been finished on its own page, and this page has no entry to end, so the answer
    // is false.
    if (finishElsewhere(scene))
        return false;
    finishEntry(scene);
    endStroke();
    registry.setSelectMode(Idle);
    return true;
}

void PolygonTool::endStroke()
{
    m_drawItem = nullptr;
    m_pointCount = 0;
}

double PolygonTool::lineAngle(const QPointF& from, const QPointF& to)
{
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / M_PI;
    // atan2 works with y downwards; negating angles above and taking 360 minus those below turns
    // them upwards. From (0,0): to (10,0) gives 0 and becomes 360, to (0,-10) gives -90 and
    // becomes 90, to (0,10) gives 90 and becomes 270.
    return a < 0 ? -a : 360 - a;
}

QPointF PolygonTool::snapped(const QPointF& from, const QPointF& to)
{
    const double d = lineAngle(from, to);
    // From (0,0) to (10,-3) the angle is about 16.7, so the point becomes (10,0); to (3,-10) it is
    // about 73.3, so it becomes (0,-10).
    if ((d > 0 && d < 45) || (d > 135 && d < 225) || (d > 315 && d < 360))
        return QPointF(to.x(), from.y());
    if ((d > 45 && d < 135) || (d > 225 && d < 315))
        return QPointF(from.x(), to.y());
    return to;
}

GraphicsPolygonItem* PolygonTool::createItem(Qt::KeyboardModifiers modifiers, bool arrow) const
{
    if (!isLine() && !isEntryShape() && !isPenPath())
        return nullptr;
    auto* item = static_cast<GraphicsPolygonItem*>(m_kind->make());
    if (isPenPath())
        item->setArrow(arrow);
    // The plain line becomes a spring with Shift, or on a filled pen.
    if (isLine() && item->kindName() == QLatin1String("line")
        && (modifiers == Qt::ShiftModifier || !registry.pen().hollow))
        item->setKindName(QStringLiteral("springLine"));
    return item;
}

void PolygonTool::discard(DrawScene* scene)
{
    GraphicsPolygonItem* item = m_drawItem;
    if (!item)
        return;
    endStroke();
    item->setSelected(false);
    if (item->scene() == scene)
        scene->removeItem(item);
    delete item;
}

void PolygonTool::finishEntry(DrawScene* scene)
{
    if (!m_drawItem)
        return;
    // An item on another page is not this page's to record, so the tool only lets go of it.
    if (m_drawItem->scene() != scene) {
        endStroke();
        return;
    }
    m_drawItem->endPoint();
    const QRectF extent = m_drawItem->points().boundingRect();
    // With points spanning 3 by 2, the larger side is 3, under 4, and the item is deleted
    // unreported.
    if (m_drawItem->points().size() < 2 || qMax(extent.width(), extent.height()) < kMinimumLineLength) {
        discard(scene);
        return;
    }
    m_drawItem->updateCoordinate();
    emit scene->itemAdded(m_drawItem);
    endStroke();
}

void PolygonTool::mousePressEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mousePressEvent(event, scene);
    // The snap choice is made again at each press, so it never carries over from an earlier one.
    m_snapAxis = false;
    if (!isFinitePoint(registry.downPoint()))
        return;
    bool arrow = scene->isCtrlMode();
    // A right press ends whatever is in progress: a polygon or curve is finished, a pen path is
    // deleted, and a line is only let go of.
    if (event->button() == Qt::RightButton) {
        if (isEntryShape()) {
            finishEntry(scene);
        } else {
            scene->clearSelection();
            emit scene->hideItemEditTool();
            if (isPenPath() && m_drawItem)
                discard(scene);
        }
        endStroke();
        registry.setSelectMode(Idle);
        registry.setCurrentShapeId(0);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Only Ctrl on its own counts. On a pen path it adds an arrow; otherwise snapping follows the
    // page's Ctrl mode, or Ctrl alone on a line.
    const bool ctrlOnly = event->modifiers() == Qt::ControlModifier;
    if (ctrlOnly && isPenPath())
        arrow = true;
    else
        m_snapAxis = scene->isCtrlMode() || (ctrlOnly && isLine());

    finishElsewhere(scene);
    // For a polygon or curve already under way, no item is made; the press only adds the point
    // below.
    if (!m_drawItem) {
        m_drawItem = createItem(event->modifiers(), arrow);
        if (!m_drawItem)
            return;
        m_drawItem->setPos(registry.downPoint());
        scene->addItem(m_drawItem);
        if (isPenPath()) {
            m_drawItem->setFreeHand(true);
        } else {
            m_drawItem->setSelected(true);
            m_drawItem->setFreeHand(false);
        }
        const bool lighter = registry.pen().type == QLatin1String("lighter");
        // A lighter pen draws five times as wide at alpha 105: a size of 4 becomes 20.
        const int size = lighter ? registry.pen().size * 5 : registry.pen().size;
        m_drawItem->setTrail(registry.pen().type == QLatin1String("trajectory"));
        if (m_drawItem->isTrail())
            m_drawItem->setTrailLimit(scene->trackSaveTime());
        m_drawItem->setPenSize(size);
        m_drawItem->setPen(QPen(registry.pen().color, size, registry.pen().dashed ? Qt::DotLine : Qt::SolidLine,
                              Qt::RoundCap, Qt::RoundJoin));
        m_drawItem->setPenColor(registry.pen().color);
        m_drawItem->setAlpha(lighter ? 105 : registry.pen().alpha);
        m_drawItem->setHollow(registry.pen().hollow);
        m_startPoint = registry.downPoint();
        m_drawItem->addPoint(registry.downPoint());
        ++m_pointCount;
        // A pen path's further points come from the moves, so it takes no moving end.
        if (isPenPath())
            return;
    }
    // The point 1 to the right of the press is the moving end; the drag handle is the handle count
    // once it is added, which the moves then drive.
    m_drawItem->addPoint(registry.downPoint() + QPointF(1, 0));
    registry.setSelectMode(Resizing);
    ++m_pointCount;
    registry.setDragHandle(m_drawItem->handleCount());
}

void PolygonTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    registry.setLastPoint(event->scenePos());
    activateView(scene);
    // A move over another page ends an item begun elsewhere and adds nothing.
    if (!m_drawItem || finishElsewhere(scene))
        return;
    const QPointF p = event->scenePos();
    if (isPenPath()) {
        const QPolygonF& points = m_drawItem->points();
        // Points are held in item coordinates, so the last one is mapped to the scene; a move
        // closer than 0.01 to it adds no point.
        const QPointF last = points.isEmpty() ? registry.downPoint() : m_drawItem->mapToScene(points.last());
        if (isFinitePoint(p) && QLineF(p, last).length() >= 0.01) {
            m_drawItem->addPoint(p);
            registry.setLastPoint(p);
            ++m_pointCount;
        }
        return;
    }
    if (m_snapAxis)
        registry.setLastPoint(snapped(registry.downPoint(), p));
    if (registry.dragHandle() != 0 && registry.selectMode() == Resizing)
        m_drawItem->control(registry.dragHandle(), registry.lastPoint());
    if (isLine() && !m_snapAxis)
        emit scene->sendAngle(lineAngle(registry.downPoint(), p), true);
}

void PolygonTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event, DrawScene* scene)
{
    DrawTool::mousePressEvent(event, scene);
    if (!m_drawItem || finishElsewhere(scene))
        return;
    const QPointF p = event->scenePos();
    if (isLine()) {
        scene->clearSelection();
        registry.setLastPoint(p);
        emit scene->sendAngle(999, false);
        // A click, or a line too short to see, is dropped before anything
        // records it.
        if (!(QLineF(p, m_startPoint).length() >= kMinimumLineLength)) {
            // The test is a negated >=, so a NaN length also counts as too short.
            discard(scene);
            emit scene->hideItemEditTool();
        } else {
            m_drawItem->endPoint();
            m_drawItem->updateCoordinate();
            m_drawItem->setSelected(true);
            emit scene->itemAdded(m_drawItem);
        }
        endStroke();
        registry.setSelectMode(Idle);
    } else if (isFamily(ShapeFamily::Polygon)) {
        scene->clearSelection();
        m_drawItem->setSelected(true);
    } else if (isPenPath()) {
        scene->clearSelection();
        // A trajectory stroke vanishes on release and a stroke of one point
        // shows nothing: neither is kept or reported.
        if (m_drawItem->isTrail() || m_drawItem->points().size() < 2) {
            discard(scene);
        } else {
            m_drawItem->endPoint();
            m_drawItem->updateCoordinate();
            emit scene->itemAdded(m_drawItem);
            m_drawItem->setSelected(false);
        }
        endStroke();
    }
    if (scene->selectedItems().isEmpty())
        emit scene->hideItemEditTool();
}

void PolygonTool::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*, DrawScene* scene)
{
    // A line or pen path in progress is not finished; endStroke below only lets go of it.
    if (isEntryShape())
        finishEntry(scene);
    scene->clearSelection();
    emit scene->hideItemEditTool();
    endStroke();
    registry.setSelectMode(Idle);
    registry.setCurrentShapeId(0);
}
