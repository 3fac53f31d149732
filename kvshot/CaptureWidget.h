#pragma once

#include "DrawItem.h"
#include "UndoHistory.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>
#include <QWidget>

class AnnotationToolBar;
class FloatWindow;
class PinWidget;
class QMenu;
class QNetworkAccessManager;
class QSystemTrayIcon;
class QTextEdit;
class QTimer;
class ShotHotKeys;

// The full-screen overlay of a capture. It lives for the whole run and is
// shown over a frozen picture of all screens for each capture: the user
// selects a region, draws on it, and copies, saves or pins the result.
// Coordinates are the overlay's, whose origin is the top-left of the union
// of all screens.
class CaptureWidget : public QWidget
{
    Q_OBJECT

public:
    enum HotKey {
        HotKeyCapture = 101,
        HotKeyQuit = 102,
        HotKeyCaptureAgain = 103,
        HotKeyClear = 104,
        HotKeyLongShot = 105,
        HotKeyFreeCapture = 106,
        HotKeyFullScreen = 107,
        HotKeyCopy = 108,
    };

    // With `resident` the overlay also builds its tray icon, floating
    // button and global hot keys and opens the first capture at once.
    explicit CaptureWidget(QWidget *parent = nullptr, bool resident = true);
    ~CaptureWidget() override;

    // State a user (and a test) can see.
    bool isCapturing() const { return m_capturing; }
    // The overlay holds the keyboard and the mouse.
    bool isInputGrabbed() const { return m_inputGrabbed; }
    bool hasSelection() const { return m_hasSelection; }
    QRect selection() const { return m_selection; }
    bool isFreeMode() const { return m_freeMode; }
    QRect desktopRect() const { return m_desktopRect; }
    int tool() const { return m_tool; }
    const DrawItemList &items() const { return m_items; }
    const QPixmap &canvas() const { return m_canvas; }
    const QPixmap &cleanShot() const { return m_cleanShot; }
    const UndoHistory &history() const { return m_history; }
    AnnotationToolBar *toolBar() const { return m_toolBar; }
    QTextEdit *textEditor() const { return m_textEditor; }
    FloatWindow *floatWindow() const { return m_floatWindow; }
    ShotHotKeys *hotKeys() const { return m_hotKeys; }
    QColor penColor() const { return m_penColor; }
    int penWidth() const { return m_penWidth; }
    bool isRgbFormat() const { return m_rgbFormat; }
    PinWidget *lastPin() const;

    // The selection with its drawings; null when there is no valid selection.
    QPixmap selectionPixmap() const;

signals:
    void updateInfo();
    // The overlay is on screen over a fresh picture.
    void captureStarted();
    void captureEnded();

public slots:
    void startCapture();
    void startFreeCapture();
    void endCapture();
    void copySelection();
    void saveSelection();
    void pinSelection();
    void fullScreenShot();
    void undo();
    void redo();
    void clearCanvas();
    void onHotKey(int id);
    void loadSettings();
    void applySettings(const QColor &color, int width, const QString &key);
    void refreshToolState();
    void showFloatMenu();
    void hideFloatWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void enterEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class InputGrabPause;

    void grabAndShow();
    // How long to wait before reading the screen so that none of our own
    // windows is on it.
    int settleDelay() const;
    void grabInput();
    void releaseInput();
    void showFloatButtonIfWanted();

    // Selection.
    QRect regionRect() const;
    bool regionContains(const QPoint &p) const;
    void closeFreePath();
    void finishSelection();
    void abandonRegion();
    void updateCursor(const QPoint &p);
    int hitTest(const QPoint &p);

    // Drawing.
    void buildToolBar();
    void setupTextEditor();
    void resizeTextEditor();
    void commitText();
    void onToolButton(int tool, bool clearAll);
    void updateColorButton();
    void pickColor();
    void openSettings();
    void beginGesture(const QPoint &pos);
    void finishGesture(const QPoint &pos, Qt::KeyboardModifiers modifiers);
    QPoint constrained(const QPoint &pos, Qt::KeyboardModifiers modifiers) const;
    void addPenPoint(const QPointF &pos, double pressure);
    void applyMosaic(const QPoint &p);
    void erase(const QPoint &p);
    QRect previewBounds() const;
    void paintPreviewItem(QPainter *painter);
    void paintHandles(QPainter *painter);
    void paintColorInfo(QPainter *painter);
    QRect colorInfoRect(const QPoint &cursor) const;

    // Undo.
    void snapshotState();
    void pushUndo();
    void resetHistory();

    void copyColorCode(bool withToast);
    void showContextMenu(const QPoint &globalPos);
    void buildTrayMenu();
    void confirmExitFromTray();
    void confirmExitFromFloatMenu();
    void confirmExit(bool fromFloatMenu);
    void startPen();
    void onWidthChanged(int width);

    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    FloatWindow *m_floatWindow = nullptr;
    ShotHotKeys *m_hotKeys = nullptr;
    QPixmap m_cleanShot;
    QImage m_shotImage;
    QPixmap m_canvas;
    DrawItemList m_items;
    QSharedPointer<DrawItem> m_movingItem;
    QRect m_desktopRect;
    bool m_hasSelection = false;
    int m_tool = 0;
    QRect m_selection;
    QPainterPath m_freePath;
    bool m_freeMode = false;
    bool m_freeRequest = false;
    QVector<QPoint> m_freePoints;
    int m_vertexIndex = -1;
    QPoint m_pressPoint;
    QPoint m_cursorPoint;
    bool m_drawing = false;
    QList<PenPoint> m_penPoints;
    qreal m_lastPenWidth = 0;
    bool m_tabletActive = false;
    int m_stepNumber = 1;
    int m_dragHandle = 0;
    QRect m_savedSelection;
    QPoint m_movedBy;
    AnnotationToolBar *m_toolBar = nullptr;
    QTextEdit *m_textEditor = nullptr;
    CanvasState m_pending;
    UndoHistory m_history;
    QColor m_penColor = Qt::red;
    int m_penWidth = 4;
    QString m_ocrKey;
    QNetworkAccessManager *m_network = nullptr;
    bool m_rgbFormat = false;

    bool m_resident = true;
    bool m_capturing = false;
    bool m_started = false; // the first capture has been shown
    bool m_grabPending = false;
    bool m_inputGrabbed = false;
    unsigned long m_focusBefore = 0;
    QElapsedTimer m_lastHidden;
    QTimer *m_grabRetry = nullptr;
    QRect m_lastPreview;
    QPointer<PinWidget> m_lastPin;
    QList<QPointer<PinWidget>> m_pins;
};
