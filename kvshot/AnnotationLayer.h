#pragma once

#include "DrawItem.h"
#include "UndoHistory.h"
#include "tools/AnnotationTool.h"

#include <QObject>
#include <QPixmap>
#include <QRect>

#include <memory>
#include <unordered_map>

class QPainter;
class QTextEdit;
class QWidget;

// The drawing on a capture or a pin: the picture it starts from, the canvas
// that mosaic, eraser and ink are burnt into, the items above it, the tools
// that make them and the undo history. The host window hands it pointer
// events and paints what it shows; every finished gesture is one undo step.
class AnnotationLayer : public QObject
{
    Q_OBJECT

public:
    AnnotationLayer(AnnotationTool::Surface surface, QWidget *host);
    ~AnnotationLayer() override;

    // A new picture: no items, no history, the canvas clean.
    void setPicture(const QPixmap &clean);
    // Drops the pictures and the undo history; the items stay.
    void releasePicture();

    const QPixmap &clean() const { return m_clean; }
    const QPixmap &canvas() const { return m_canvas; }
    // The canvas as it is to be shown now, with what a gesture under way burnt in.
    const QPixmap &shownCanvas() const;
    const DrawItemList &items() const { return m_items; }
    const UndoHistory &history() const { return m_history; }
    QTextEdit *textEditor() const { return m_editor; }
    AnnotationTool *tool(int id) const;

    int toolId() const { return m_toolId; }
    // Chooses a tool, as its button does.
    void chooseTool(int id);
    // Sets the tool without the effects of choosing it.
    void setToolId(int id) { m_toolId = id; }

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    // Where mosaic and eraser may change the canvas.
    void setRegion(const QRect &region) { m_region = region; }

    bool isDrawing() const { return m_drawing; }

    // Starts a gesture of the current tool; false when the tool took no
    // part in the press (the move tool on no item, the text tool).
    bool press(const ToolEvent &event);
    void move(const ToolEvent &event);
    void release(const ToolEvent &event);

    // Turns the text being typed into an item.
    void commitText();
    void undo();
    void redo();
    // Removes every item as one undo step; with `restoreCanvas` the canvas
    // becomes the clean picture again.
    void clearAll(bool restoreCanvas);
    // Forgets items and history (the canvas stays).
    void resetHistory();

    void paintItems(QPainter *painter) const;
    void paintPreview(QPainter *painter) const;

signals:
    // The area to repaint; a null rectangle means everything.
    void changed(const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToolContext context();
    void snapshot();
    void pushUndo();
    void finish(const QSharedPointer<DrawItem> &item);

    QWidget *m_host;
    QTextEdit *m_editor;
    std::unordered_map<int, std::unique_ptr<AnnotationTool>> m_tools; // by id
    int m_toolId = 0;
    QPixmap m_clean;
    QPixmap m_canvas;
    QPixmap m_working;
    DrawItemList m_items;
    CanvasState m_pending;
    UndoHistory m_history;
    QColor m_color = Qt::red;
    int m_width = 4;
    QRect m_region;
    bool m_drawing = false;
};
