#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include <memory>
#include <vector>

#include "DrawTool.h"
#include "PenState.h"

// The drawing tools, one per shape id, and the tool state that all tools
// and all pages share: the pen new shapes are made with, the current shape
// id, the eraser and the state of the drag in progress. The program makes
// one and hands it to each page; whoever needs the pen or the current tool
// asks it and hears of its changes.
class DrawToolRegistry : public QObject
{
    Q_OBJECT
public:
    explicit DrawToolRegistry(QObject* parent = nullptr);
    ~DrawToolRegistry() override;

    // The first tool registered under the id; null if none is.
    DrawTool* findTool(int shapeId) const;
    // Every tool, in registration order.
    const QList<DrawTool*>& toolList() const { return m_toolList; }

    // The pen new shapes are made with.
    const PenState& pen() const { return m_pen; }
    void setPen(const PenState& pen);

    // The shape id whose tool the pages hand their mouse events to.
    int currentShapeId() const { return m_currentShapeId; }
    void setCurrentShapeId(int shapeId);

    // Page point of the last press (the rectangle tool moves it).
    QPointF downPoint() const { return m_downPoint; }
    void setDownPoint(const QPointF& point) { m_downPoint = point; }
    // Page point of the last press, move or release a tool saw.
    QPointF lastPoint() const { return m_lastPoint; }
    void setLastPoint(const QPointF& point) { m_lastPoint = point; }
    // A SelectMode.
    int selectMode() const { return m_selectMode; }
    void setSelectMode(int mode) { m_selectMode = mode; }
    // Direction of the handle being dragged: 0 none, 1 to 8 resize
    // handles, 9 and up control handles.
    int dragHandle() const { return m_dragHandle; }
    void setDragHandle(int handle) { m_dragHandle = handle; }

    // Eraser mode: a click on an item deletes it.
    bool isEraser() const { return m_eraser; }
    void setEraser(bool on) { m_eraser = on; }
    // Lines get an arrow head (the line-arrow pen).
    bool isLineArrow() const { return m_lineArrow; }
    void setLineArrow(bool on) { m_lineArrow = on; }

signals:
    void penChanged(const PenState& pen);
    void currentShapeIdChanged(int shapeId);

private:
    std::vector<std::unique_ptr<DrawTool>> m_tools;
    QList<DrawTool*> m_toolList;

    PenState m_pen;
    int m_currentShapeId = 0;
    QPointF m_downPoint;
    QPointF m_lastPoint;
    int m_selectMode = Idle;
    int m_dragHandle = 0;
    bool m_eraser = false;
    bool m_lineArrow = false;
};
