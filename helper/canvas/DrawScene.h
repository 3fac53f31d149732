#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "DrawToolRegistry.h"
#include "PenState.h"

class QGraphicsView;
class QGraphicsRectItem;
class QUndoStack;
class QKeyEvent;
class DrawTool;
class DrawToolRegistry;
class GraphicsItemGroup;
class QImage;
class QPixmap;

// One drawing page: owns its shape items and its undo stack, draws the
// optional grid, hands every mouse event to the tool of the current shape
// id (its tools hold the pen new items are made with) and reports what the
// window must react to by signal. It never calls the window.
class DrawScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit DrawScene(QObject* parent = nullptr);
    ~DrawScene() override;

    // The tools the page hands its mouse events to; a page without them
    // ignores the mouse. They are not the page's: they outlive pages or go
    // first, and the page then forgets them.
    DrawToolRegistry* tools() const { return m_tools; }
    void setTools(DrawToolRegistry* tools);
    // The pen of the tools; the plain pen for a page without them.
    const PenState& pen() const;

    void toggleGrid(int size);
    void setToolCursor(int size, const QString& name);
    // Hands the event to the base scene's press, move or release handling.
    void mouseEvent(QGraphicsSceneMouseEvent* event);
    // Builds and runs the item menu at a global screen position.
    void showItemMenu(QPoint pos);

    // Page editing operations on the selection; each records its undo
    // step or reports the change by signal for the window to record.
    GraphicsItemGroup* createGroup(const QList<QGraphicsItem*>& items, bool isAdd);
    void destroyGroup();
    void rotateSelection(int degrees);
    // 0 top, 1 horizontal centres, 2 vertical centres, 3 bottom, 4 left,
    // 5 right; 7 and 8 spread evenly across and down.
    void align(int mode);
    void copySelection();
    void deleteSelection();
    // Asks where to save a picture of the items and saves it there; false
    // when it could not be saved (a cancelled dialog is no failure).
    bool saveSelectionAsPicture(QList<QGraphicsItem*> items);
    // The picture saveSelectionAsPicture saves, with a transparent ground.
    QImage selectionPicture(const QList<QGraphicsItem*>& items);
    // Saves in the format of the path's suffix ("png" when it has none
    // that a picture format knows); false with the reason on failure.
    static bool savePicture(const QImage& image, QString* path, QString* error);
    // Paints the listed items, each with everything under it, in the
    // order given, with the painter's transform as the view's.
    void paintItems(QPainter* painter, const QList<QGraphicsItem*>& items);
    // Drops what the shapes keep only to paint faster while worked on
    // (the paths of selected strokes): the page is no longer shown.
    void releasePaintCaches();
    // The page's background under rect, as a view without a background of
    // its own paints it.
    void paintBackground(QPainter* painter, const QRectF& rect) { drawBackground(painter, rect); }
    void loadImageItem(const QString& path);
    void addPixmapItem(const QPixmap& pixmap, QPointF point);

    // The view that shows the page; null while none does.
    QGraphicsView* view() const;

    // Moves of the selection by keys since the last key release, reported
    // as one move when the key is let go.
    void addKeyMove(const QPointF& offset);
    QPointF keyMoveOffset() const { return m_keyMoveOffset; }
    // The run of moves being reported carries on the one reported at the
    // last release (a held key whose repeat Qt took for a real release).
    bool keyMoveCarriesOn() const { return m_keyMoveCarriesOn; }

    // The page's undo history, which the page owns.
    QUndoStack* undoStack() const { return m_undoStack; }

    // The board colour name ("transparent", "white", ...) and whether it is
    // the see-through board.
    QString bgColorName() const { return m_bgColorName; }
    void setBgColorName(const QString& name) { m_bgColorName = name; }
    bool isTransparent() const { return m_isTransparent; }
    void setTransparent(bool on) { m_isTransparent = on; }
    // The page colour; the background brush is a solid brush of it.
    QColor sceneColor() const { return m_sceneColor; }
    void setSceneColor(const QColor& colour) { m_sceneColor = colour; }

    // The grid behind the items and its step.
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool on) { m_showGrid = on; }
    int gridSize() const { return m_gridSize; }
    void setGridSize(int size) { m_gridSize = size; }

    // Pen width and colour of the item the select tool last selected.
    int itemPenWidth() const { return m_itemPenWidth; }
    void setItemPenWidth(int width) { m_itemPenWidth = width; }
    QColor itemPenColor() const { return m_itemPenColor; }
    void setItemPenColor(const QColor& colour) { m_itemPenColor = colour; }

    // Lifetime of trajectory strokes, in milliseconds.
    int trackSaveTime() const { return m_trackSaveTime; }
    void setTrackSaveTime(int ms) { m_trackSaveTime = ms; }
    // A text entry is open on the page.
    bool isTextInput() const { return m_isTextInput; }
    void setTextInput(bool on) { m_isTextInput = on; }
    // Draw as if Ctrl were held (squares, equal shapes, straight lines).
    bool isCtrlMode() const { return m_isCtrlMode; }
    void setCtrlMode(bool on) { m_isCtrlMode = on; }
    // The number the next numbered flag on the page gets.
    int numFlagCount() const { return m_numFlagCount; }
    void setNumFlagCount(int number) { m_numFlagCount = number; }
    // The picture the picture tool and the stamps place.
    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString& path) { m_imagePath = path; }

signals:
    void itemMoved(QGraphicsItem* item, QPointF oldPosition);
    void itemRotate(QGraphicsItem* item, double oldAngle);
    void itemAdded(QGraphicsItem* item);
    void itemResize(QGraphicsItem* item, int handle, QPointF scale);
    void itemControl(QGraphicsItem* item, int handle, QPointF newPos, QPointF lastPos_);
    void deleteItem();
    void showRightMenu(QPoint p);
    void showItemEditTool();
    void hideItemEditTool();
    void showBreakGroupItem(bool a);
    void showCreateGroupItem(bool a);
    void sendUnlock();
    void recoverCursor();
    void sendPenColor(QColor color);
    void sendPendSize(int size);
    void sendPenType(QString str);
    void finishDeleteItem();
    void closePenTypeDialog();
    void sendItemAttr(int size, QColor color, int borderTypeNum);
    void mouseInfoEvent();
    void nextPage();
    void prevPage();
    void sendKeyPressEvent(QKeyEvent* event);
    void startText();
    void editText();
    void isMoveAtScene();
    void sendAngle(double num, bool a = true);
    void isClickRightButton();
    // A picture of the selection could not be saved.
    void pictureSaveFailed(const QString& path, const QString& reason);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void rightButtonPress(QGraphicsSceneMouseEvent* event);
    // The topmost shape whose hit area holds the page point, or null.
    QGraphicsItem* shapeAt(const QPointF& point, bool selectedOnly) const;
    void selectOnly(QGraphicsItem* item);
    // The tool of the current shape id; null when none is registered.
    DrawTool* currentTool() const;
    // Makes the shape id's tool the current one.
    void chooseTool(int shapeId);
    void placePicture(const QPixmap& pixmap, const QPointF& point, const QString& path);

    // The key and server time of the last release that ended a key's run.
    int m_lastReleasedKey = 0;
    ulong m_lastReleaseTime = 0;

    QGraphicsRectItem* m_hoverRect = nullptr;
    QPointer<DrawToolRegistry> m_tools;

    QPointF m_keyMoveOffset;
    bool m_keyMoved = false;
    bool m_keyMoveCarriesOn = false;
    QUndoStack* m_undoStack = nullptr;
    QString m_bgColorName;
    bool m_isTransparent = false;
    QColor m_sceneColor;
    bool m_showGrid = false;
    int m_gridSize = 30;
    int m_itemPenWidth = 0;
    QColor m_itemPenColor;
    int m_trackSaveTime = 0;
    bool m_isTextInput = false;
    bool m_isCtrlMode = false;
    int m_numFlagCount = 1;
    QString m_imagePath;
};
