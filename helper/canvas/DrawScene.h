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

    QGraphicsView* view = nullptr;
    QPointF keyMoveOffset;
    bool keyMoved = false;
    // The run of moves being reported carries on the one reported at the
    // last release (a held key whose repeat Qt took for a real release).
    bool keyMoveCarriesOn = false;
    QUndoStack* undoStack = nullptr;
    QString bgColorName;
    bool isTransparent = false;
    QColor sceneColor;
    bool showGrid = false;
    int gridSize = 30;
    int itemPenWidth = 0;
    QColor itemPenColor;
    int trackSaveTime = 0;
    bool isTextInput = false;
    bool isCtrlMode = false;
    int numFlagCount = 1;
    // The picture the picture tool and the stamps place.
    QString imagePath;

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
};
