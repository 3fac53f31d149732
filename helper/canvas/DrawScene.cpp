#include "DrawScene.h"

#include "ResourcePicture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QUndoStack>

#include <cmath>

#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "ShapeState.h"
#include "StrokingAhead.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// A page frees many small blocks at once, which the C library keeps for
// later use unless it is told to give them back to the system: soon after
// pages go, the program's memory goes down again.
void giveBackFreedMemorySoon()
{
#ifdef __GLIBC__
    static bool pending = false;
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}
}

DrawScene::DrawScene(QObject* parent) : QGraphicsScene(parent)
{
    // Items change shape all the time while drawn; a tree index would be
    // rebuilt on every stroke sample.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    qRegisterMetaType<QGraphicsItem*>("QGraphicsItem*");
    qRegisterMetaType<QKeyEvent*>("QKeyEvent*");
    m_undoStack = new QUndoStack(this);
    m_sceneColor = QColor(255, 255, 255, 1);
    setBackgroundBrush(QBrush(m_sceneColor));
    m_hoverRect = addRect(QRectF(0, 0, 0, 0));
    m_hoverRect->setAcceptHoverEvents(true);
}

DrawScene::~DrawScene()
{
    // The commands may point at items of this page: they go first, while
    // every item is still alive. Then no tool may keep an item of it.
    delete m_undoStack;
    m_undoStack = nullptr;
    if (m_tools) {
        for (DrawTool* tool : m_tools->toolList())
            tool->forgetScene(this);
    }
    // Items added since the event loop last ran wait in the scene's polish
    // list, and each one deleted is searched for in it: run the pending
    // polish first, or freeing a freshly read page of many shapes takes
    // minutes instead of a second.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    clear();
    giveBackFreedMemorySoon();
}

void DrawScene::toggleGrid(int size)
{
    m_showGrid = !m_showGrid;
    m_gridSize = size;
    update();
}

void DrawScene::setToolCursor(int size, const QString& name)
{
    QGraphicsView* shown = view();
    if (!shown)
        return;
    // A short name is one of the built-in pictures; a path (anything with a
    // '/', or a longer name) is a file of the user's.
    const bool isPath = name.contains(QLatin1Char('/')) || name.size() > 10;
    QPixmap pixmap = isPath ? QPixmap(name) : ResourcePicture::pixmap(QStringLiteral(":/res/mouse/") + name);
    // A picture that does not load falls back to the built-in pen, never
    // to an invisible pointer.
    if (pixmap.isNull())
        pixmap = ResourcePicture::pixmap(QStringLiteral(":/res/mouse/pen0.png"));
    const int side = qMax(1, size);
    pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);
    shown->viewport()->setCursor(QCursor(pixmap, 0, 0));
}

void DrawScene::mouseEvent(QGraphicsSceneMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        QGraphicsScene::mousePressEvent(event);
        break;
    case QEvent::GraphicsSceneMouseMove:
        QGraphicsScene::mouseMoveEvent(event);
        break;
    case QEvent::GraphicsSceneMouseRelease:
        QGraphicsScene::mouseReleaseEvent(event);
        break;
    default:
        break;
    }
}

QGraphicsItem* DrawScene::shapeAt(const QPointF& point, bool selectedOnly) const
{
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return nullptr;
    for (QGraphicsItem* item : topLevelStackingOrder(this)) {
        // Handles and the hover rectangle are plain rectangles, no shapes.
        if (item->type() == QGraphicsRectItem::Type || (selectedOnly && !item->isSelected()))
            continue;
        if (item->contains(item->mapFromScene(point)))
            return item;
    }
    return nullptr;
}

void DrawScene::setTools(DrawToolRegistry* tools)
{
    m_tools = tools;
}

QGraphicsView* DrawScene::view() const
{
    const QList<QGraphicsView*> shownIn = views();
    return shownIn.isEmpty() ? nullptr : shownIn.first();
}

void DrawScene::addKeyMove(const QPointF& offset)
{
    m_keyMoveOffset += offset;
    m_keyMoved = true;
}

const PenState& DrawScene::pen() const
{
    static const PenState plain;
    return m_tools ? m_tools->pen() : plain;
}

void DrawScene::chooseTool(int shapeId)
{
    if (m_tools)
        m_tools->setCurrentShapeId(shapeId);
}

DrawTool* DrawScene::currentTool() const
{
    return m_tools ? m_tools->findTool(m_tools->currentShapeId()) : nullptr;
}

void DrawScene::selectOnly(QGraphicsItem* item)
{
    clearSelection();
    item->setSelected(true);
}

void DrawScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    emit closePenTypeDialog();
    if (event->button() != Qt::RightButton) {
        DrawTool* tool = currentTool();
        // A shape left in entry when another tool was chosen is finished
        // now, so it is reported and never continued by a later shape.
        for (DrawTool* other : m_tools ? m_tools->toolList() : QList<DrawTool*>()) {
            if (other != tool)
                other->endEntry(this);
        }
        if (tool)
            tool->mousePressEvent(event, this);
        return;
    }
    rightButtonPress(event);
}

void DrawScene::rightButtonPress(QGraphicsSceneMouseEvent* event)
{
    if (pen().type == QLatin1String("text") && m_isTextInput) {
        emit isClickRightButton();
        return;
    }
    if (m_tools && m_tools->isEraser()) {
        emit finishDeleteItem();
        return;
    }
    // A right click anywhere ends a polygon or curve being entered.
    if (DrawTool* tool = currentTool()) {
        if (tool->endEntry(this)) {
            chooseTool(0);
            return;
        }
    }
    // The event's own positions: the page point for hit tests, the screen
    // point for menus.
    const QPoint global = event->screenPos();
    const QPointF point = event->scenePos();
    bool hasShapes = false;
    for (const QGraphicsItem* item : items()) {
        if (item->type() != QGraphicsRectItem::Type && !item->parentItem()) {
            hasShapes = true;
            break;
        }
    }
    if (!hasShapes) {
        emit showRightMenu(global);
        return;
    }
    if (!selectedItems().isEmpty()) {
        if (shapeAt(point, true)) {
            if (m_tools && m_tools->currentShapeId() == 14) {
                if (DrawTool* tool = m_tools->findTool(14))
                    tool->mousePressEvent(event, this);
            } else {
                showItemMenu(global);
            }
            return;
        }
        if (QGraphicsItem* item = shapeAt(point, false)) {
            selectOnly(item);
            showItemMenu(global);
            return;
        }
        clearSelection();
        chooseTool(0);
        emit showRightMenu(global);
        return;
    }
    if (QGraphicsItem* item = shapeAt(point, false)) {
        selectOnly(item);
        showItemMenu(global);
        return;
    }
    emit showRightMenu(global);
    if (DrawTool* tool = currentTool())
        tool->mousePressEvent(event, this);
}

void DrawScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    emit isMoveAtScene();
    // Items repaint what they change; the page is not repainted as a whole.
    if (DrawTool* tool = currentTool())
        tool->mouseMoveEvent(event, this);
}

void DrawScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (DrawTool* tool = currentTool())
        tool->mouseReleaseEvent(event, this);
}

void DrawScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (DrawTool* tool = currentTool())
        tool->mouseDoubleClickEvent(event, this);
}

void DrawScene::keyPressEvent(QKeyEvent* event)
{
    // X repeats a held key as a release and a press of one server time.
    // Qt pairs them only when the press is already queued at the release;
    // on a busy machine it may come later, and the release has ended the
    // run too early: this press carries it on.
    if (!event->isAutoRepeat())
        m_keyMoveCarriesOn = m_lastReleaseTime != 0 && event->key() == m_lastReleasedKey
                           && event->timestamp() == m_lastReleaseTime;
    if (event->key() != 0)
        emit sendKeyPressEvent(event);
    QGraphicsScene::keyPressEvent(event);
}

void DrawScene::keyReleaseEvent(QKeyEvent* event)
{
    // A key held down repeats its press and release; the moves of one hold
    // are one step, reported when the key is really let go.
    if (!event->isAutoRepeat()) {
        const bool reported = m_keyMoved && !selectedItems().isEmpty();
        if (reported)
            emit itemMoved(nullptr, m_keyMoveOffset);
        m_keyMoved = false;
        m_keyMoveCarriesOn = false;
        m_keyMoveOffset = QPointF(0, 0);
        m_lastReleasedKey = reported ? event->key() : 0;
        m_lastReleaseTime = reported ? event->timestamp() : 0;
    }
    QGraphicsScene::keyReleaseEvent(event);
}

void DrawScene::paintItems(QPainter* painter, const QList<QGraphicsItem*>& items)
{
    if (items.isEmpty())
        return;
    // Strokes are stroked on other threads while the items under them are
    // painted here, each handed its outlines just before it is painted.
    StrokingAhead stroking(items);
    // Unused by the scene's drawing, but it takes one per item.
    const QVector<QStyleOptionGraphicsItem> options(stroking.isEmpty() ? items.size() : 1);
    if (stroking.isEmpty()) {
        QVector<QGraphicsItem*> list = items.toVector();
        drawItems(painter, list.size(), list.data(), options.constData(), nullptr);
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        stroking.handOver(i);
        QGraphicsItem* item = items.at(i);
        drawItems(painter, 1, &item, options.constData(), nullptr);
    }
}

void DrawScene::releasePaintCaches()
{
    for (QGraphicsItem* item : items()) {
        if (auto* shape = dynamic_cast<GraphicsItem*>(item))
            shape->releasePaintCache();
    }
}

void DrawScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    if (!m_showGrid || m_gridSize <= 0)
        return;
    painter->save();
    QPen pen(QColor(208, 208, 208, 128), 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const double left = rect.left(), top = rect.top();
    const double right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    const int s = m_gridSize;
    for (double y = 0; y >= top; y -= s)
        painter->drawLine(int(left), int(y), int(right), int(y));
    for (double y = 0; y <= bottom; y += s)
        painter->drawLine(int(left), int(y), int(right), int(y));
    for (double x = 0; x <= right; x += s)
        painter->drawLine(int(x), int(top), int(x), int(bottom));
    for (double x = 0; x >= left; x -= s)
        painter->drawLine(int(x), int(top), int(x), int(bottom));
    painter->restore();
}
