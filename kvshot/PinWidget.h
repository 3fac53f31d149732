#pragma once

#include "DrawItem.h"
#include "UndoHistory.h"

#include <QPixmap>
#include <QVector>
#include <QWidget>

class AnnotationToolBar;
class QTextEdit;

// A captured picture kept on top of the desktop in a window of its own,
// with its own drawing tools and undo. It saves and copies its own picture
// with its drawings. Deleted when closed.
class PinWidget : public QWidget
{
    Q_OBJECT

public:
    PinWidget(const QPixmap &picture, QWidget *parent);

    // The picture with everything drawn on it, at the picture's size.
    QPixmap picture() const;
    const DrawItemList &items() const { return m_items; }
    const QPixmap &canvas() const { return m_canvas; }
    AnnotationToolBar *toolBar() const { return m_toolBar; }
    QTextEdit *textEditor() const { return m_textEditor; }
    int tool() const { return m_tool; }
    const UndoHistory &history() const { return m_history; }
    QString toolBarEntryText() const { return m_toolBarEntryText; }

    // The first context-menu entry: shows or hides the tool bar.
    void toggleToolBar();

signals:
    void saveImage();
    void copyImage();

public slots:
    void undo();
    void redo();
    void savePicture();
    void copyPicture();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadDefaults();
    void buildToolBar();
    void refreshColor();
    void commitText();
    void snapshotState();
    void pushSnapshot();
    void addPenPoint(const QPointF &p);
    void paintPenStroke(const QPointF &a, const QPointF &b, qreal w);
    void applyMosaic(const QPoint &p);
    void erase(const QPoint &p);
    bool burnsIntoCanvas() const;

    QPixmap m_clean;
    QPixmap m_canvas;
    QPixmap m_working;
    QPoint m_dragOffset;
    bool m_dragging = false;
    int m_tool = 0;
    bool m_drawing = false;
    QPoint m_start;
    QPoint m_end;
    DrawItemList m_items;
    QList<PenPoint> m_penPoints;
    QPointF m_lastPenPoint;
    qreal m_lastPenWidth = 0;
    QVector<QPoint> m_straightPoints;
    bool m_straightMode = false;
    int m_stepCounter = 1;
    CanvasState m_snapshot;
    UndoHistory m_history;
    AnnotationToolBar *m_toolBar = nullptr;
    QTextEdit *m_textEditor = nullptr;
    QColor m_color;
    int m_width = 4;
    QString m_toolBarEntryText;
};
