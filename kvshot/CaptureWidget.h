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

class AnnotationLayer;
class AnnotationToolBar;
class OcrResultDialog;
class PinWidget;
class QTextEdit;
class LongShot;
class TextRecognizer;
struct OcrOutcome;
class QTimer;
class ScreenVacate;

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

    explicit CaptureWidget(QWidget *parent = nullptr);
    ~CaptureWidget() override;

    // State a user (and a test) can see.
    bool isCapturing() const { return m_capturing; }
    // The overlay holds the keyboard and the mouse.
    bool isInputGrabbed() const { return m_inputGrabbed; }
    bool hasSelection() const { return m_hasSelection; }
    QRect selection() const { return m_selection; }
    bool isFreeMode() const { return m_freeMode; }
    QRect desktopRect() const { return m_desktopRect; }
    int tool() const;
    const DrawItemList &items() const;
    const QPixmap &canvas() const;
    const QPixmap &cleanShot() const;
    const UndoHistory &history() const;
    // Built once the first capture is on the screen, or when first asked for.
    AnnotationToolBar *toolBar();
    QTextEdit *textEditor() const;
    QColor penColor() const;
    int penWidth() const;
    bool isRgbFormat() const { return m_rgbFormat; }
    PinWidget *lastPin() const;
    LongShot *longShot() const { return m_longShot; }
    TextRecognizer *recognizer() const { return m_recognizer; }
    // A text recognition of this capture is under way.
    bool isRecognizing() const { return m_recognizing; }
    // The window of the last text of several lines, while it is open.
    OcrResultDialog *ocrResult() const;

    // A window of ours that leaves the screen while a capture runs (the
    // floating button); whoever owns it shows it again.
    void setCompanionWindow(QWidget *window);
    // A capture, a long shot or a full-screen shot runs or is about to.
    bool isBusy() const;

    // The selection with its drawings; null when there is no valid selection.
    QPixmap selectionPixmap() const;

signals:
    void updateInfo();
    // The overlay is on screen over a fresh picture.
    void captureStarted();
    void captureEnded();
    // The stored settings were read again.
    void settingsLoaded();

public slots:
    void startCapture();
    void startFreeCapture();
    void endCapture();
    void copySelection();
    void saveSelection();
    void pinSelection();
    void fullScreenShot();
    // Hides the overlay and takes a long screenshot of the region.
    void startLongShot();
    // Reads the text of the selection; the capture stays usable meanwhile.
    void recognizeText();
    void undo();
    void redo();
    void clearCanvas();
    void onHotKey(int id);
    void loadSettings();
    void applySettings(const QColor &color, int width, const QString &key);
    void refreshToolState();
    void openSettings();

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

private:
    friend class InputGrabPause;

    void grabAndShow();
    // A dialog of ours waits for an answer: it comes to the front, with
    // the keyboard, and no capture starts.
    bool dialogComesFirst();
    // Hides the overlay and its companion; the windows that were on screen.
    QList<unsigned long> hideOwnWindows();
    void onScreenVacated();
    void shootFullScreen();
    void showLongShot(const QImage &picture, bool endMissing);
    void onOcrReply(const OcrOutcome &outcome);
    void setRecognizing(bool recognizing);
    void stopRecognizing();
    void showOcrMessage(const QString &title, const QString &text);
    void grabInput();
    void releaseInput();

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
    void onToolButton(int tool, bool clearAll);
    void pickColor();
    void paintHandles(QPainter *painter);
    void paintColorInfo(QPainter *painter);
    QRect colorInfoRect(const QPoint &cursor) const;
    // The device pixel of the frozen picture under an overlay point.
    QPoint shotPixel(const QPointF &p) const;

    void copyColorCode(bool withToast);
    void showContextMenu(const QPoint &globalPos);
    void startPen();

    QPointer<QWidget> m_companion;
    AnnotationLayer *m_layer = nullptr;
    QImage m_shotImage;
    QRect m_desktopRect;
    bool m_hasSelection = false;
    QRect m_selection;
    QPainterPath m_freePath;
    bool m_freeMode = false;
    bool m_freeRequest = false;
    QVector<QPoint> m_freePoints;
    int m_vertexIndex = -1;
    QPoint m_pressPoint;
    QPoint m_cursorPoint;
    QPointF m_pointer; // the same, exact on a scaled screen
    bool m_tabletActive = false;
    int m_dragHandle = 0;
    QRect m_savedSelection;
    AnnotationToolBar *m_toolBar = nullptr;
    QString m_ocrKey;
    TextRecognizer *m_recognizer = nullptr;
    bool m_recognizing = false;
    QPointer<OcrResultDialog> m_ocrResult;
    bool m_rgbFormat = false;

    bool m_capturing = false;
    bool m_grabPending = false;
    bool m_inputGrabbed = false;
    // Dialogs, boxes and menus of the capture that are open now.
    int m_grabPauses = 0;
    unsigned long m_focusBefore = 0;
    ScreenVacate *m_vacate = nullptr;
    LongShot *m_longShot = nullptr;
    bool m_longShotPending = false;
    QRect m_longShotArea;
    bool m_fullShotPending = false;
    bool m_companionShownForShot = false;
    unsigned long m_focusForShot = 0;
    QTimer *m_grabRetry = nullptr;
    QPointer<PinWidget> m_lastPin;
    QList<QPointer<PinWidget>> m_pins;
};
