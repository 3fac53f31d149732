#pragma once

#include "DrawItem.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>

#include <memory>

class QPainter;
class QTextEdit;

// One pointer event as a tool sees it: where, with which keys, and the
// pressure of a tablet pen (negative for the mouse).
struct ToolEvent
{
    QPointF pos;
    Qt::KeyboardModifiers modifiers;
    qreal pressure = -1;

    QPoint point() const { return pos.toPoint(); }
    bool isTablet() const { return pressure >= 0; }
};

// What a tool works on. The host fills it for every event; the tool keeps
// only the state of the gesture under way.
struct ToolContext
{
    QPixmap *canvas = nullptr;       // burnt into during a gesture
    const QPixmap *before = nullptr; // the canvas as the gesture found it
    const QPixmap *clean = nullptr;  // the picture without any drawing
    DrawItemList *items = nullptr;   // the host's items, bottom first
    QColor color;
    int width = 4;
    QRect region;                    // mosaic and eraser stay inside it
    QTextEdit *editor = nullptr;     // the in-place editor of the text tool
};

// A drawing tool of the capture or a pin: press, move and release, the
// area to repaint, and the preview of the gesture under way. A tool hands
// back its finished item; the host adds it and records the undo step.
class AnnotationTool
{
public:
    // The two surfaces draw alike, with a few differences of their own
    // (a pin burns its ink into the picture and has no dashed shapes).
    enum class Surface { Capture, Pin };

    struct Step
    {
        enum State { Ignored, Dragging, Done };
        State state = Ignored;
        QSharedPointer<DrawItem> item; // with Done: the item made, if any
    };

    virtual ~AnnotationTool() = default;

    // The tool was chosen in the tool bar.
    virtual void activate() {}
    virtual Step press(const ToolEvent &event, ToolContext &context) = 0;
    virtual void move(const ToolEvent &event, ToolContext &context);
    // Ends the gesture; the item made, or null when only the canvas changed.
    virtual QSharedPointer<DrawItem> release(const ToolEvent &event, ToolContext &context);
    virtual void paintPreview(QPainter *painter, const ToolContext &context) const;
    // Whether what the gesture burns into the canvas is shown while it runs.
    virtual bool showsCanvasChanges() const { return true; }

    // The area changed since the last call; null when nothing changed.
    QRect takeDirty();

protected:
    void markDirty(const QRect &area) { m_dirty |= area; }

private:
    QRect m_dirty;
};

// The point pulled onto the horizontal or vertical line through `from`,
// whichever is closer.
QPoint straightened(const QPoint &from, const QPoint &to);
