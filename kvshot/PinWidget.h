#pragma once

#include "DrawItem.h"
#include "UndoHistory.h"
#include "WindowOutline.h"

#include <QPixmap>
#include <QWidget>

class AnnotationLayer;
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
    const DrawItemList &items() const;
    const QPixmap &canvas() const;
    AnnotationToolBar *toolBar() const { return m_toolBar; }
    QTextEdit *textEditor() const;
    int tool() const;
    const UndoHistory &history() const;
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
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void loadDefaults();
    void buildToolBar();
    void refreshColor();
    // The picture, the items and the drawing under way, without the frame.
    void paintContent(QPainter *painter) const;
    // The tool bar and the text editor while they show.
    WindowOutline::Children shownChildren() const;

    AnnotationLayer *m_layer = nullptr;
    WindowOutline *m_outline = nullptr;
    QSize m_pictureSize;
    QPoint m_dragOffset;
    bool m_dragging = false;
    AnnotationToolBar *m_toolBar = nullptr;
    QString m_toolBarEntryText;
};
