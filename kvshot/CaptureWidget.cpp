/*
 * Runs a full-desktop overlay that freezes the screen, lets the user mark a rectangular or
 * free-hand region, annotate it and send it out. startCapture, startLongShot and fullScreenShot
 * each hide the program's windows and set a pending flag. onScreenVacated consumes those flags
 * once the screen has been repainted, and grabAndShow then reads the screen and takes the keyboard
 * and mouse. Mouse and tablet handlers build the region and hand drawing to the AnnotationLayer.
 * Copy, save, pin and text recognition go through selectionPixmap, and endCapture tears everything
 * down and returns the focus. InputGrabPause suspends the input grab around every dialog or menu
 * shown meanwhile.
 */
#include "CaptureWidget.h"

#include "AnnotationLayer.h"
#include "AnnotationToolBar.h"
#include "CanvasTools.h"
#include "DialogAbove.h"
#include "ImageSaver.h"
#include "LongShot.h"
#include "OcrOutcome.h"
#include "OcrResultDialog.h"
#include "PreviewDialog.h"
#include "PinWidget.h"
#include "KeyboardFocus.h"
#include "ScreenGrab.h"
#include "ScreenVacate.h"
#include "StayOnTop.h"
#include "XServer.h"
#include "Selection.h"
#include "SettingsDialog.h"
#include "ShotSettings.h"
#include "TextRecognizer.h"
#include "Toast.h"
#include "ToolIcons.h"
#include "ToolKinds.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabletEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <QtMath>

namespace {

// The longest wait for other programs to repaint what our hidden windows
// covered before the screen is read.
constexpr int vacateLimitMs = 300;
// With the 20 ms retry timer, fifty attempts give about one second of retries before grabInput
// settles for the keyboard focus alone.
constexpr int grabAttempts = 50;

namespace Tool = ToolKinds;

} // namespace

// Lets a dialog, box or menu opened during a capture have the keyboard and
// the mouse, and takes them back once the last one has closed. Nothing
// takes them back before: between two dialogs (the file dialog and the
// box saying the file could not be written) no window is modal, and a grab
// taken there would hold the mouse away from the box.
class InputGrabPause
{
public:
    // The counter lets pauses nest; stopping the retry timer keeps a pending retry from grabbing
    // again under the dialog.
    explicit InputGrabPause(CaptureWidget *capture)
        : m_capture(capture)
    {
        ++m_capture->m_grabPauses;
        m_capture->m_grabRetry->stop();
        m_capture->releaseInput();
    }
    // Only the outermost pause grabs again, and only when the capture is still on screen: the
    // dialog's action may have ended it. The attempt count restarts so the new grab gets its full
    // retry budget.
    ~InputGrabPause()
    {
        if (--m_capture->m_grabPauses > 0)
            return;
        if (m_capture->m_capturing && m_capture->isVisible()) {
            m_capture->m_grabRetry->setProperty("attempts", 0);
            m_capture->grabInput();
        }
    }
    InputGrabPause(const InputGrabPause &) = delete;
    InputGrabPause &operator=(const InputGrabPause &) = delete;

private:
    CaptureWidget *m_capture;
};

// A frameless tool window kept on top and left unmanaged by the window manager, so it can cover
// the whole desktop without decorations.
CaptureWidget::CaptureWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("captureWidget"));
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    m_recognizer = new TextRecognizer(this);
    connect(m_recognizer, &TextRecognizer::finished, this, &CaptureWidget::onOcrReply);
    m_longShot = new LongShot(this);
    // Queued, so the modal preview and endCapture run from the event loop after LongShot's emit
    // has returned, not inside its call.
    connect(m_longShot, &LongShot::finished, this, &CaptureWidget::showLongShot,
            Qt::QueuedConnection);
    // Other programs' windows that keep themselves on top (the roll call)
    // would otherwise lie bright over the capture and take its clicks.
    new StayOnTop(this);
    // hideOwnWindows and endCapture name the windows that leave; vacated then brings control back
    // to onScreenVacated.
    m_vacate = new ScreenVacate(this);
    connect(m_vacate, &ScreenVacate::vacated, this, &CaptureWidget::onScreenVacated);
    // The attempt count for grabInput lives as an "attempts" property on this timer; every fresh
    // grab resets it to 0.
    m_grabRetry = new QTimer(this);
    m_grabRetry->setInterval(20);
    connect(m_grabRetry, &QTimer::timeout, this, &CaptureWidget::grabInput);

    m_layer = new AnnotationLayer(AnnotationTool::Surface::Capture, this);
    // A null rectangle from the layer means the whole overlay must be repainted.
    connect(m_layer, &AnnotationLayer::changed, this, [this](const QRect &area) {
        if (area.isNull())
            update();
        else
            update(area);
    });
    loadSettings();
    // applySettings emits updateInfo, so settings from the dialog reach the tool bar's colour and
    // width.
    connect(this, &CaptureWidget::updateInfo, this, &CaptureWidget::refreshToolState);
}

CaptureWidget::~CaptureWidget()
{
    // The grab is dropped and any recognition cancelled, which also pops the wait cursor, before
    // the child objects go.
    releaseInput();
    stopRecognizing();
    // Pins and a text window still open when the program ends go with it.
    for (const QPointer<PinWidget> &pin : qAsConst(m_pins))
        delete pin.data();
    delete m_ocrResult.data();
}

void CaptureWidget::setCompanionWindow(QWidget *window)
{
    m_companion = window;
}

// True through every stage, including the wait for the screen to be repainted, not only while the
// overlay is visible.
bool CaptureWidget::isBusy() const
{
    return m_capturing || m_grabPending || m_fullShotPending || m_longShotPending
           || m_longShot->isRunning();
}

// --- capture life ---------------------------------------------------------------

void CaptureWidget::startFreeCapture()
{
    // m_freeRequest makes the next left press start a free-hand outline without Ctrl;
    // mouseReleaseEvent clears it.
    if (dialogComesFirst())
        return;
    m_freeRequest = true;
    startCapture();
}

bool CaptureWidget::dialogComesFirst()
{
    // While a dialog of ours waits for an answer (the settings, an exit
    // box, a long shot's preview, a pin's file dialog), every other window
    // of the program is blocked: a capture shown now would hold the
    // keyboard and the mouse and answer neither, lying over the one window
    // that could free them. The dialog is brought forward instead.
    QWidget *waiting = QApplication::activeModalWidget();
    if (!waiting)
        return false;
    waiting->raise();
    waiting->activateWindow();
    KeyboardFocus::focusWindow(waiting->winId());
    return true;
}

void CaptureWidget::startCapture()
{
    // The pending flag turns a second capture request during the wait into nothing.
    if (m_grabPending || dialogComesFirst())
        return;
    // Our own windows must be off the screen before it is read.
    const QList<unsigned long> leaving = hideOwnWindows();
    m_grabPending = true;
    // With no window to wait for, the capture starts now, unless a wait is still running, in which
    // case its vacated signal serves this request as well.
    if (!leaving.isEmpty())
        m_vacate->start(vacateLimitMs);
    else if (!m_vacate->isWaiting())
        onScreenVacated();
}

// Window ids are collected while the windows are still visible, since isVisible is false once they
// are hidden, and they are handed to prepare before any is hidden. m_capturing goes false here, so
// grabInput and enterEvent stop taking the input back.
QList<unsigned long> CaptureWidget::hideOwnWindows()
{
    QList<unsigned long> leaving;
    if (isVisible())
        leaving.append(winId());
    if (m_companion && m_companion->isVisible())
        leaving.append(m_companion->winId());
    const QList<QWidget *> toasts = shownToasts();
    for (QWidget *toast : toasts)
        leaving.append(toast->winId());
    if (!leaving.isEmpty())
        m_vacate->prepare(leaving);
    releaseInput();
    m_grabRetry->stop();
    m_capturing = false;
    stopRecognizing();
    m_layer->textEditor()->hide();
    if (m_toolBar)
        m_toolBar->hide();
    hide();
    if (m_companion)
        m_companion->hide();
    for (QWidget *toast : toasts)
        toast->close();
    XServer::sync();
    return leaving;
}

void CaptureWidget::startLongShot()
{
    if (m_selection.isNull() || m_longShot->isRunning() || m_longShotPending || dialogComesFirst())
        return;
    m_layer->commitText();
    // The region moves from overlay to global coordinates: with the desktop starting at (-1920,0),
    // a region at (100,50) becomes (-1820,50).
    m_longShotArea = regionRect().translated(m_desktopRect.topLeft());
    // The window being scrolled needs the keyboard and the mouse, and no
    // window of ours may be in the first frame.
    const QList<unsigned long> leaving = hideOwnWindows();
    m_longShotPending = true;
    if (!leaving.isEmpty())
        m_vacate->start(vacateLimitMs);
    else if (!m_vacate->isWaiting())
        onScreenVacated();
}

void CaptureWidget::showLongShot(const QImage &picture, bool endMissing)
{
    // An empty picture shows no preview, but the capture ends either way.
    if (!picture.isNull()) {
        PreviewDialog preview(picture, nullptr);
        if (endMissing)
            preview.markMissingEnd();
        DialogAbove::exec(preview);
    }
    endCapture();
}

// Each flag is cleared before its action runs. A long shot, a full-screen shot and a capture are
// started in that order when several are pending.
void CaptureWidget::onScreenVacated()
{
    if (m_longShotPending) {
        m_longShotPending = false;
        m_longShot->start(m_longShotArea);
    }
    if (m_fullShotPending) {
        m_fullShotPending = false;
        shootFullScreen();
    }
    if (m_grabPending) {
        m_grabPending = false;
        grabAndShow();
    }
}

void CaptureWidget::grabAndShow()
{
    // The overlay spans the whole virtual desktop; every point handled here is relative to
    // m_desktopRect's top-left corner.
    m_desktopRect = ScreenGrab::desktopRect();
    setGeometry(m_desktopRect);
    const QPixmap shot = ScreenGrab::grabDesktop(m_desktopRect);
    // The QImage copy serves per-pixel reads for the colour code and the magnifier without
    // converting the pixmap each time.
    m_shotImage = shot.toImage();
    m_layer->setPicture(shot);
    m_layer->setToolId(Tool::Move);

    // Every region, drag and stroke from an earlier capture is reset here.
    m_freeMode = false;
    m_hasSelection = false;
    m_dragHandle = 0;
    m_selection = QRect();
    m_freePath = QPainterPath();
    m_freePoints.clear();
    m_vertexIndex = -1;
    m_tabletActive = false;
    // A pointer that rests where it is sends no move: the magnifier and the
    // colour keys start from where it is now.
    m_cursorPoint = QCursor::pos() - m_desktopRect.topLeft();
    m_pointer = m_cursorPoint;

    m_layer->textEditor()->hide();
    m_layer->textEditor()->clear();
    if (m_toolBar)
        m_toolBar->hide();
    // The window focused before the overlay appears is remembered only while the overlay is
    // hidden; endCapture gives the keyboard back to it.
    if (!isVisible())
        m_focusBefore = KeyboardFocus::focusedWindow();
    m_capturing = true;
    show();
    raise();
    setCursor(Qt::CrossCursor);
    m_grabRetry->setProperty("attempts", 0);
    grabInput();
    // The tool bar is made once the first capture is on the screen: long
    // before a region is selected, and not in the program's start.
    if (!m_toolBar)
        QTimer::singleShot(0, this, [this] { toolBar(); });
    emit captureStarted();
}

// Both grabs are needed for success; a window not yet exposed counts as a failed attempt. Failures
// restart the 20 ms timer until the attempts run out, and m_inputGrabbed records the result for
// enterEvent.
void CaptureWidget::grabInput()
{
    if (!m_capturing || !isVisible() || m_grabPauses > 0) {
        m_grabRetry->stop();
        return;
    }
    QWindow *window = windowHandle();
    bool grabbed = false;
    if (window && window->isExposed()) {
        const bool keyboard = window->setKeyboardGrabEnabled(true);
        const bool mouse = window->setMouseGrabEnabled(true);
        grabbed = keyboard && mouse;
        // Qt hands keys to the window it believes focused, so take the focus too.
        if (grabbed)
            KeyboardFocus::focusWindow(winId());
    }
    m_inputGrabbed = grabbed;
    const int attempts = m_grabRetry->property("attempts").toInt() + 1;
    m_grabRetry->setProperty("attempts", attempts);
    // After the last failed attempt the window still takes the focus, so key presses reach it even
    // without a grab.
    if (!grabbed && attempts >= grabAttempts && window && window->isExposed())
        KeyboardFocus::focusWindow(winId()); // another program holds a grab: keys at least
    if (grabbed || attempts >= grabAttempts)
        m_grabRetry->stop();
    else if (!m_grabRetry->isActive())
        m_grabRetry->start();
}

void CaptureWidget::releaseInput()
{
    if (QWindow *window = windowHandle()) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
    m_inputGrabbed = false;
}

// Re-entering the overlay restores a lost grab, but not while a popup or modal dialog needs the
// input.
void CaptureWidget::enterEvent(QEvent *)
{
    // A popup of ours (menu, combo list) takes the grab and drops it when it closes.
    if (m_capturing && !m_inputGrabbed && m_grabPauses == 0 && !QApplication::activePopupWidget()
        && !QApplication::activeModalWidget()) {
        m_grabRetry->setProperty("attempts", 0);
        grabInput();
    }
}

void CaptureWidget::endCapture()
{
    // Text being typed is committed first, while the layer still holds the picture it is drawn on.
    m_layer->commitText();
    const bool wasCapturing = m_capturing;
    const bool shown = isVisible();
    // As in hideOwnWindows, the window is named before it is hidden; the wait started afterwards
    // makes a capture requested right away wait for the screen to be repainted.
    if (shown)
        m_vacate->prepare({winId()});
    if (m_toolBar)
        m_toolBar->hide();
    releaseInput();
    m_grabRetry->stop();
    m_capturing = false;
    // What a recognition of this capture reads comes too late for it.
    stopRecognizing();
    hide();
    if (shown) {
        XServer::sync();
        m_vacate->start(vacateLimitMs);
    }
    // The frozen screen and the pictures drawn over it wait for nothing:
    // an idle tool keeps none of them.
    m_layer->releasePicture();
    m_shotImage = QImage();
    // The hidden overlay's window and its screen-sized backing store go
    // too, also when the overlay had already left the screen (for a long
    // shot); the next capture makes them again.
    if (internalWinId())
        destroy();
    // Windows shown now take no focus, so the keyboard goes back last.
    emit captureEnded();
    // The focus goes back only when a live capture ended; hideOwnWindows has already cleared
    // m_capturing before a long shot's end.
    if (wasCapturing)
        KeyboardFocus::restoreFocus(m_focusBefore);
}

void CaptureWidget::onHotKey(int id)
{
    switch (id) {
    // Capture again simply starts a fresh capture; clearing and copying act only while a capture
    // is shown.
    case HotKeyCapture:
    case HotKeyCaptureAgain:
        startCapture();
        break;
    case HotKeyQuit:
        QCoreApplication::quit();
        break;
    case HotKeyClear:
        if (m_capturing)
            clearCanvas();
        break;
    case HotKeyFreeCapture:
        startFreeCapture();
        break;
    case HotKeyLongShot:
        startLongShot();
        break;
    case HotKeyFullScreen:
        fullScreenShot();
        break;
    case HotKeyCopy:
        if (m_capturing && m_selection.isValid())
            copySelection();
        break;
    default:
        break;
    }
}

// --- keys and menus -------------------------------------------------------------

void CaptureWidget::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Escape is checked before the text-editor test, so it ends the capture even while text is
    // being typed.
    if (key == Qt::Key_Escape) {
        endCapture();
        return;
    }
    // A key the text editor left (Shift for a capital letter, a function
    // key) was typed into the text: it changes nothing of the capture.
    if (m_layer->textEditor()->isVisible() && m_layer->textEditor()->hasFocus())
        return;
    if (mods & Qt::AltModifier) {
        // The hot keys, when they reach us as plain keys during our grab.
        static const QHash<int, int> altKeys = {
            {Qt::Key_X, HotKeyCapture}, {Qt::Key_Q, HotKeyQuit},     {Qt::Key_A, HotKeyCaptureAgain},
            {Qt::Key_D, HotKeyClear},   {Qt::Key_P, HotKeyFullScreen}, {Qt::Key_C, HotKeyCopy},
            {Qt::Key_S, HotKeyLongShot},
        };
        // Ctrl+Alt+X must be tested before the table, which maps plain Alt+X to an ordinary
        // capture.
        if (key == Qt::Key_X && (mods & Qt::ControlModifier)) {
            onHotKey(HotKeyFreeCapture);
            return;
        }
        if (altKeys.contains(key)) {
            onHotKey(altKeys.value(key));
            return;
        }
    }
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_Z) {
            undo();
            return;
        }
        if (key == Qt::Key_Y) {
            redo();
            return;
        }
        // Without a selection Ctrl+C copies the colour code, as C does.
        if (key == Qt::Key_C && m_selection.isValid()) {
            copySelection();
            return;
        }
    }
    // The Shift key itself switches the format, so Shift+C copies in the new one.
    if (key == Qt::Key_Shift) {
        m_rgbFormat = !m_rgbFormat;
        update(colorInfoRect(m_cursorPoint));
    }
    // C copies only while the pointer lies over the picture; Ctrl+C with a selection has already
    // returned above.
    if (key == Qt::Key_C && m_shotImage.rect().contains(shotPixel(m_pointer))) {
        copyColorCode(true);
        endCapture();
    }
}

void CaptureWidget::copyColorCode(bool withToast)
{
    // The colour is read at the device pixel under the fractional pointer position, in the format
    // Shift last chose.
    const QString code = CanvasTools::colorCode(m_shotImage.pixelColor(shotPixel(m_pointer)), m_rgbFormat);
    QGuiApplication::clipboard()->setText(code);
    if (withToast)
        showToast(QStringLiteral("颜色代码复制成功！"), 2000);
}

void CaptureWidget::showContextMenu(const QPoint &globalPos)
{
    // The pause lets the menu's popup take the mouse; when exec returns, the destructor takes the
    // grab back unless the chosen action ended the capture.
    InputGrabPause pause(this);
    QMenu menu(this);
    menu.setMaximumWidth(120);
    connect(menu.addAction(toolIcon(QStringLiteral("pen")), QStringLiteral("启动画笔")),
            &QAction::triggered, this, &CaptureWidget::startPen);
    connect(menu.addAction(toolIcon(QStringLiteral("nail")), QStringLiteral("钉住截图")),
            &QAction::triggered, this, &CaptureWidget::pinSelection);
    connect(menu.addAction(toolIcon(QStringLiteral("longshot")), QStringLiteral("截取长图")),
            &QAction::triggered, this, &CaptureWidget::startLongShot);
    connect(menu.addAction(toolIcon(QStringLiteral("ocr")), QStringLiteral("识别截图")),
            &QAction::triggered, this, &CaptureWidget::recognizeText);
    connect(menu.addAction(toolIcon(QStringLiteral("save")), QStringLiteral("保存图片")),
            &QAction::triggered, this, &CaptureWidget::saveSelection);
    connect(menu.addAction(toolIcon(QStringLiteral("copy")), QStringLiteral("复制图片")),
            &QAction::triggered, this, &CaptureWidget::copySelection);
    connect(menu.addAction(toolIcon(QStringLiteral("eraser")), QStringLiteral("清空画布")),
            &QAction::triggered, this, &CaptureWidget::clearCanvas);
    connect(menu.addAction(toolIcon(QStringLiteral("close")), QStringLiteral("取消截图")),
            &QAction::triggered, this, &CaptureWidget::endCapture);
    menu.exec(globalPos);
}

// --- mouse ------------------------------------------------------------------------

void CaptureWidget::mousePressEvent(QMouseEvent *event)
{
    // With no region, a right click over the picture copies its colour silently and closes. Inside
    // a region it opens the menu, and anywhere else it cancels the capture.
    if (event->button() == Qt::RightButton) {
        m_cursorPoint = event->pos();
        m_pointer = event->windowPos(); // the widget's own position is rounded
        if (!m_selection.isValid() && m_shotImage.rect().contains(shotPixel(m_pointer))) {
            copyColorCode(false);
            endCapture();
        } else if (m_selection.contains(event->pos())) {
            showContextMenu(event->globalPos());
        } else {
            endCapture();
        }
        return;
    }
    // While a pen stroke is drawn through tabletEvent, mouse events synthesised from it are
    // ignored.
    if (event->button() != Qt::LeftButton || m_tabletActive)
        return;

    m_layer->commitText();
    m_pressPoint = m_cursorPoint = event->pos();
    // The first press starts a region: Ctrl or a free-capture request starts an outline from this
    // one point; otherwise a 1×1 rectangle grows with the drag.
    if (!m_hasSelection) {
        if ((event->modifiers() & Qt::ControlModifier) || m_freeRequest) {
            m_freeMode = true;
            m_freePoints = {m_pressPoint};
            closeFreePath();
        } else {
            m_freeMode = false;
            m_selection = QRect(m_pressPoint, QSize(1, 1));
        }
        update();
        return;
    }
    // The layer is told the current region before any press, so a stroke starts against the region
    // as it is now.
    m_layer->setRegion(regionRect());
    const ToolEvent press{event->localPos(), event->modifiers(), -1};
    // With the Move tool, grabbing a drawn item wins over grabbing the region. A handle drag keeps
    // the region as it was, and moves measure from that copy; the tool bar is hidden until
    // finishSelection places it again.
    if (m_layer->toolId() == Tool::Move) {
        if (m_layer->press(press))
            return; // an item is dragged
        m_dragHandle = hitTest(m_pressPoint);
        if (m_dragHandle != Selection::None) {
            m_savedSelection = m_selection;
            if (m_toolBar)
                m_toolBar->hide();
            return;
        }
    }
    if (regionContains(m_pressPoint)) {
        if (m_layer->toolId() != Tool::Move)
            m_layer->press(press);
        return;
    }
    // A press outside the region throws the region away, drawings included.
    abandonRegion();
}

void CaptureWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tabletActive)
        return;
    const QPoint previous = m_cursorPoint;
    const QPoint pos = event->pos();
    m_cursorPoint = pos;
    m_pointer = event->windowPos(); // the widget's own position is rounded

    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(pos);
        // While the region is being chosen, only the magnifier boxes at the old and new pointer
        // positions are repainted.
        if (!m_hasSelection)
            update(QRegion(colorInfoRect(previous)) + colorInfoRect(pos));
        return;
    }
    if (!m_hasSelection) {
        const QRect before = m_freeMode ? Selection::outlineRect(m_freePath) : m_selection;
        if (m_freeMode) {
            // Points no more than 1 px from the last one are skipped, which keeps the outline
            // small.
            if (QLineF(m_freePoints.last(), pos).length() > 1) {
                m_freePoints.append(pos);
                closeFreePath();
            }
        } else {
            m_selection = QRect(m_pressPoint, pos).normalized();
        }
        // The 4 px margin covers the outline's pen; the magnifier boxes at both positions are
        // repainted too.
        update(QRegion(before.united(m_selection).adjusted(-4, -4, 4, 4))
               + colorInfoRect(previous) + colorInfoRect(pos));
        return;
    }
    if (m_layer->isDrawing()) {
        m_layer->move(ToolEvent{event->localPos(), event->modifiers(), -1});
        return;
    }
    if (m_dragHandle != Selection::None) {
        const QRect before = m_selection;
        if (m_dragHandle == Selection::Vertex) {
            // hitTest set m_vertexIndex when the press landed on this vertex.
            m_freePoints[m_vertexIndex] = pos;
            closeFreePath();
        } else if (m_dragHandle == Selection::Inside) {
            // The region stays inside the captured picture.
            if (m_freeMode) {
                // The free-hand outline moves by steps, and m_pressPoint moves with it. Example:
                // press at (100,100) and move to (110,105) shift every point by (10,5), and the
                // next move is measured from (110,105).
                const QPoint delta =
                    Selection::clampedDelta(m_selection, pos - m_pressPoint, rect());
                for (QPoint &v : m_freePoints)
                    v += delta;
                closeFreePath();
                m_pressPoint += delta;
            } else {
                // A rectangle is instead the saved one moved by the whole offset since the press,
                // clamped to the overlay.
                m_selection = m_savedSelection.translated(
                    Selection::clampedDelta(m_savedSelection, pos - m_pressPoint, rect()));
            }
        } else {
            m_selection = Selection::resized(m_savedSelection, m_dragHandle,
                                             pos.x() - m_pressPoint.x(), pos.y() - m_pressPoint.y());
        }
        // 6 px covers the 6×6 handles drawn centred on the region's edges.
        update(before.united(m_selection).adjusted(-6, -6, 6, 6));
    }
}

void CaptureWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_tabletActive)
        return;
    if (m_layer->isDrawing()) {
        m_layer->release(ToolEvent{event->localPos(), event->modifiers(), -1});
        // Any release clears m_freeRequest, so only the first region after startFreeCapture is
        // free-hand by default.
        m_freeRequest = false;
        return;
    }
    if (m_dragHandle != Selection::None) {
        m_dragHandle = Selection::None;
        // finishSelection checks the region again after a resize and moves the tool bar to it.
        finishSelection();
        update();
        return;
    }
    if (!m_hasSelection) {
        if (m_freeMode)
            closeFreePath();
        m_hasSelection = true;
        finishSelection();
        m_freeRequest = false;
        update();
        return;
    }
    m_freeRequest = false;
}

void CaptureWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // copySelection ends the capture when there is a region to copy; the call after it also closes
    // when there is none.
    copySelection();
    endCapture();
}

// The third ToolEvent field carries the pen's pressure here, where the mouse handlers pass -1.
void CaptureWidget::tabletEvent(QTabletEvent *event)
{
    // Only a pen-tip stroke with the pen tool is ours; everything else (a
    // hovering pen too) comes back as mouse events.
    const ToolEvent tablet{event->posF(), event->modifiers(), event->pressure()};
    switch (event->type()) {
    case QEvent::TabletPress:
        if (!m_hasSelection || m_layer->toolId() != Tool::Pen || !regionContains(event->pos())) {
            // An ignored tablet event comes back as a mouse event, so selecting and other tools
            // keep working with a pen.
            event->ignore();
            return;
        }
        m_layer->commitText();
        m_tabletActive = true;
        m_pressPoint = m_cursorPoint = event->pos();
        m_layer->setRegion(regionRect());
        m_layer->press(tablet);
        break;
    case QEvent::TabletMove:
        if (!m_tabletActive || !m_layer->isDrawing()) {
            event->ignore();
            return;
        }
        m_layer->move(tablet);
        m_cursorPoint = event->pos();
        break;
    case QEvent::TabletRelease:
        if (!m_tabletActive) {
            event->ignore();
            return;
        }
        m_tabletActive = false;
        m_layer->release(tablet);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

// --- selection --------------------------------------------------------------------

QRect CaptureWidget::regionRect() const
{
    // For a free-hand region this is the outline's bounding rectangle.
    return m_freeMode ? Selection::outlineRect(m_freePath) : m_selection;
}

bool CaptureWidget::regionContains(const QPoint &p) const
{
    return m_freeMode ? m_freePath.contains(QPointF(p)) : m_selection.contains(p);
}

// m_selection tracks the outline's bounding rectangle, so code that works on rectangles (handles,
// tool bar placement, output size) serves both modes.
void CaptureWidget::closeFreePath()
{
    m_freePath = Selection::outline(m_freePoints);
    m_selection = Selection::outlineRect(m_freePath);
}

int CaptureWidget::hitTest(const QPoint &p)
{
    return Selection::hitTest(m_selection, m_freeMode, m_freePoints, m_freePath, m_layer->toolId(), p,
                              &m_vertexIndex);
}

void CaptureWidget::finishSelection()
{
    // A region that is too small is dropped completely, and the next press starts a new one.
    if (Selection::isTooSmall(m_selection)) {
        m_selection = QRect();
        m_freePath = QPainterPath();
        m_freePoints.clear();
        m_hasSelection = false;
        if (m_toolBar)
            m_toolBar->hide();
        return;
    }
    AnnotationToolBar *bar = toolBar();
    bar->adjustSize();
    bar->move(Selection::toolBarPosition(m_selection, bar->size(), size()));
    bar->show();
    bar->raise();
}

void CaptureWidget::abandonRegion()
{
    m_hasSelection = false;
    if (m_toolBar)
        m_toolBar->hide();
    m_selection = QRect();
    m_freePath = QPainterPath();
    m_freePoints.clear();
    // Putting back the clean picture also discards everything drawn on it.
    m_layer->setPicture(m_layer->clean());
    m_layer->setToolId(Tool::Move);
    update();
}

void CaptureWidget::updateCursor(const QPoint &p)
{
    if (!m_hasSelection || m_layer->toolId() != Tool::Move) {
        setCursor(Qt::CrossCursor);
        return;
    }
    const DrawItemList &items = m_layer->items();
    // Items are tested topmost first, matching the order the eraser uses.
    for (int i = items.size() - 1; i >= 0; --i) {
        if (items.at(i)->contains(p)) {
            setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    // The hit test runs as if the Move tool were active, with a local vertex index, so
    // m_vertexIndex is left alone.
    int vertex = -1;
    setCursor(Selection::cursorFor(Selection::hitTest(m_selection, m_freeMode, m_freePoints,
                                                      m_freePath, Tool::Move, p, &vertex)));
}

// --- drawing ----------------------------------------------------------------------

AnnotationToolBar *CaptureWidget::toolBar()
{
    if (!m_toolBar)
        buildToolBar();
    return m_toolBar;
}

void CaptureWidget::buildToolBar()
{
    m_toolBar = new AnnotationToolBar(AnnotationToolBar::Kind::Capture, this);
    // setPenWidth blocks the bar's signal, so this does not echo back to the layer.
    m_toolBar->setPenWidth(m_layer->width());
    connect(m_toolBar, &AnnotationToolBar::toolClicked, this, &CaptureWidget::onToolButton);
    connect(m_toolBar, &AnnotationToolBar::widthChosen, m_layer, &AnnotationLayer::setWidth);
    connect(m_toolBar, &AnnotationToolBar::colorClicked, this, &CaptureWidget::pickColor);
    connect(m_toolBar, &AnnotationToolBar::undoClicked, this, &CaptureWidget::undo);
    connect(m_toolBar, &AnnotationToolBar::redoClicked, this, &CaptureWidget::redo);
    connect(m_toolBar, &AnnotationToolBar::pinClicked, this, &CaptureWidget::pinSelection);
    connect(m_toolBar, &AnnotationToolBar::ocrClicked, this, &CaptureWidget::recognizeText);
    connect(m_toolBar, &AnnotationToolBar::longShotClicked, this, &CaptureWidget::startLongShot);
    connect(m_toolBar, &AnnotationToolBar::saveClicked, this, &CaptureWidget::saveSelection);
    connect(m_toolBar, &AnnotationToolBar::copyClicked, this, &CaptureWidget::copySelection);
    connect(m_toolBar, &AnnotationToolBar::settingsClicked, this, &CaptureWidget::openSettings);
    connect(m_toolBar, &AnnotationToolBar::closeClicked, this, &CaptureWidget::endCapture);
    m_toolBar->setPenColor(m_layer->color());
    // A bar built during a recognition starts disabled, as setRecognizing would leave it.
    m_toolBar->setEnabled(!m_recognizing);
}

void CaptureWidget::onToolButton(int tool, bool clearAll)
{
    m_layer->commitText();
    // A second quick eraser click clears the drawing before the tool is chosen again.
    if (clearAll)
        clearCanvas();
    m_layer->chooseTool(tool);
    updateCursor(m_cursorPoint);
}

void CaptureWidget::startPen()
{
    m_layer->setToolId(Tool::Pen);
    updateCursor(m_cursorPoint);
}

void CaptureWidget::refreshToolState()
{
    if (m_toolBar) {
        m_toolBar->setPenColor(m_layer->color());
        m_toolBar->setPenWidth(m_layer->width());
    }
    update();
}

void CaptureWidget::pickColor()
{
    InputGrabPause pause(this);
    QColorDialog dialog(m_layer->color(), this);
    dialog.setWindowTitle(QStringLiteral("选择颜色"));
    // A cancelled dialog or an invalid colour changes nothing.
    if (DialogAbove::exec(dialog) != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return;
    m_layer->setColor(chosen);
    toolBar()->setPenColor(chosen);
}

bool CaptureWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

// --- painting ---------------------------------------------------------------------

void CaptureWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QPixmap &canvas = m_layer->shownCanvas();
    const qreal ratio = canvas.devicePixelRatio();
    // Only the dirty area is copied, in device pixels: at ratio 2, the area (10,10) 20×20 reads
    // the canvas at (20,20) 40×40.
    painter.drawPixmap(QRectF(dirty), canvas,
                       QRectF(dirty.topLeft() * ratio, QSizeF(dirty.size()) * ratio));
    painter.setRenderHint(QPainter::Antialiasing);

    // A free-hand outline needs more than two points to enclose anything; a rectangle needs a
    // non-null size.
    const bool showRegion =
        m_hasSelection || (m_freeMode ? m_freePoints.size() > 2 : !m_selection.isNull());
    // Everything in the dirty area except the region is darkened.
    QRegion dim(dirty);
    if (showRegion)
        dim -= m_freeMode ? QRegion(QPolygon(m_freePoints)) : QRegion(m_selection);
    for (const QRect &r : dim)
        painter.fillRect(r, QColor(0, 0, 0, 120));

    // While the outline is drawn, a dashed line shows the edge that will close it back to the
    // first point.
    if (!m_hasSelection && m_freeMode && !m_freePoints.isEmpty()) {
        painter.setPen(QPen(Qt::yellow, 2, Qt::DashLine));
        painter.drawLine(m_freePoints.first(), m_cursorPoint);
    }
    if (!m_selection.isNull() || !m_freePath.isEmpty()) {
        painter.setPen(QPen(Qt::cyan, 1));
        painter.setBrush(Qt::NoBrush);
        if (m_freeMode) {
            painter.drawPath(m_freePath);
            if (m_hasSelection) {
                painter.setPen(Qt::black);
                painter.setBrush(Qt::yellow);
                for (const QPoint &v : qAsConst(m_freePoints))
                    painter.drawRect(QRect(v - QPoint(3, 3), QSize(6, 6)));
            }
        } else {
            painter.drawRect(m_selection);
            if (m_hasSelection)
                paintHandles(&painter);
        }
    }
    // Drawings are clipped to the region; before a region exists, the magnifier is shown instead.
    if (m_hasSelection) {
        if (m_freeMode)
            painter.setClipPath(m_freePath);
        else
            painter.setClipRect(m_selection);
        m_layer->paintItems(&painter);
        m_layer->paintPreview(&painter);
        painter.setClipping(false);
    } else {
        paintColorInfo(&painter);
    }
}

void CaptureWidget::paintHandles(QPainter *painter)
{
    painter->setPen(Qt::white);
    painter->setBrush(Qt::cyan);
    const QRect &s = m_selection;
    const int cx = (s.left() + s.right()) / 2;
    const int cy = (s.top() + s.bottom()) / 2;
    // Eight handles: the four corners and the midpoints of the four edges.
    const QPoint points[] = {s.topLeft(),    {cx, s.top()},     s.topRight(), {s.right(), cy},
                             s.bottomRight(), {cx, s.bottom()}, s.bottomLeft(), {s.left(), cy}};
    for (const QPoint &p : points)
        painter->drawRect(QRect(p - QPoint(3, 3), QSize(6, 6)));
}

QRect CaptureWidget::colorInfoRect(const QPoint &cursor) const
{
    const int cx = cursor.x();
    const int cy = cursor.y();
    // This placement must match paintColorInfo's. Example: the cursor at (100,100) on a 1920×1080
    // desktop gives a box at (115,115) and the rectangle (113,113) 145×159. At x=1850 the box
    // flips to x=1695.
    const int x = cx + 155 > width() ? cx - 155 : cx + 15;
    const int y = cy + 129 > height() - 1 ? cy - 130 : cy + 15;
    return QRect(x - 2, y - 2, 145, 159);
}

void CaptureWidget::paintColorInfo(QPainter *painter)
{
    const int cx = m_cursorPoint.x();
    const int cy = m_cursorPoint.y();
    const QPixmap &shot = m_layer->clean();
    const qreal ratio = shot.devicePixelRatio();
    // A 46×26 area around the cursor is scaled roughly threefold into the 140×80 box, and the
    // crosshair lines mark its centre.
    QPixmap source = shot.copy(QRect(QPoint(cx - 23, cy - 13) * ratio, QSize(46, 26) * ratio))
                         .scaled(QSize(140, 80) * ratio, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    source.setDevicePixelRatio(ratio);
    const int x = cx + 155 > width() ? cx - 155 : cx + 15;
    const int y = cy + 129 > height() - 1 ? cy - 130 : cy + 15;
    const QRect box(x, y, 140, 80);
    painter->fillRect(box, Qt::black);
    painter->drawPixmap(box.topLeft(), source);
    painter->setPen(QPen(QColor(0, 255, 255, 180), 1));
    painter->drawLine(x, y + 40, x + 140, y + 40);
    painter->drawLine(x + 70, y, x + 70, y + 80);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);

    const QPoint pixel = shotPixel(m_pointer);
    // Outside the picture the box shows only the magnified view, with no colour text.
    if (!m_shotImage.rect().contains(pixel))
        return;
    const QColor colour = m_shotImage.pixelColor(pixel);
    const QString code = m_rgbFormat
                             ? QStringLiteral("RGB：") + CanvasTools::colorCode(colour, true)
                             : QStringLiteral("HEX：") + CanvasTools::colorCode(colour, false);
    const QRect panel(QPoint(x, y + 80), QPoint(x + 139, y + 154));
    painter->fillRect(panel, QColor(0, 0, 0, 180));
    QFont font = painter->font();
    font.setPointSize(8);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(panel, Qt::AlignCenter,
                      QStringLiteral("%1\nShift：切换颜色格式\n C 或右键复制颜色代码").arg(code));
}

// --- undo -------------------------------------------------------------------------

void CaptureWidget::undo()
{
    m_layer->undo();
}

void CaptureWidget::redo()
{
    m_layer->redo();
}

void CaptureWidget::clearCanvas()
{
    m_layer->clearAll(true);
}

// --- output -----------------------------------------------------------------------

QPixmap CaptureWidget::selectionPixmap() const
{
    // The output has the region's size in device pixels: at ratio 1.5 a 100×60 region gives
    // 150×90. A free-hand region leaves transparency outside its outline, and the clip also limits
    // the drawings painted after the translate.
    if (!m_selection.isValid())
        return QPixmap();
    // Cut in device pixels: on a scaled screen the copy has every pixel
    // the screen shows there.
    const QPixmap &canvas = m_layer->canvas();
    const qreal ratio = canvas.devicePixelRatio();
    QImage image(m_selection.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_freeMode)
        painter.setClipPath(m_freePath.translated(-m_selection.topLeft()));
    painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(m_selection.size())), canvas,
                       QRectF(QPointF(m_selection.topLeft()) * ratio,
                              QSizeF(m_selection.size()) * ratio));
    painter.translate(-m_selection.topLeft());
    m_layer->paintItems(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

void CaptureWidget::copySelection()
{
    m_layer->commitText();
    const QPixmap picture = selectionPixmap();
    // Without a region nothing is copied and the capture stays open.
    if (picture.isNull())
        return;
    QGuiApplication::clipboard()->setPixmap(picture);
    showToast(QStringLiteral("图片复制成功！"), 1000);
    endCapture();
}

void CaptureWidget::saveSelection()
{
    m_layer->commitText();
    const QPixmap picture = selectionPixmap();
    if (picture.isNull())
        return;
    bool saved = false;
    {
        InputGrabPause pause(this);
        const QString proposed = QStringLiteral("lumo_")
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                 + QStringLiteral(".png");
        saved = ImageSaver::saveWithDialog(this, picture.toImage(), QStringLiteral("保存图片"),
                                           proposed,
                                           QStringLiteral("Images (*.png);;Images (*.jpg)"));
    }
    if (saved)
        endCapture();
}

void CaptureWidget::pinSelection()
{
    m_layer->commitText();
    const QPixmap picture = selectionPixmap();
    if (picture.isNull())
        return;
    // The pin has no parent and appears at the region's global position, over the same spot of the
    // screen. Pins already closed are purged from the list before this one is added.
    auto *pin = new PinWidget(picture, nullptr);
    pin->move(m_desktopRect.topLeft() + m_selection.topLeft());
    pin->show();
    m_lastPin = pin;
    m_pins.removeAll(QPointer<PinWidget>());
    m_pins.append(pin);
    QGuiApplication::clipboard()->setPixmap(picture);
    endCapture();
}

void CaptureWidget::fullScreenShot()
{
    if (m_fullShotPending || dialogComesFirst())
        return;
    m_companionShownForShot = m_companion && m_companion->isVisible();
    // The save dialog takes the keyboard; afterwards it goes back to the
    // window that had it before the capture or the hot key.
    m_focusForShot = m_capturing ? m_focusBefore : KeyboardFocus::focusedWindow();
    m_layer->commitText();
    const QList<unsigned long> leaving = hideOwnWindows();
    // Dropping the frozen picture frees its memory before a second full-screen picture is read.
    m_layer->releasePicture();
    m_shotImage = QImage();
    m_fullShotPending = true;
    if (!leaving.isEmpty())
        m_vacate->start(vacateLimitMs);
    else if (!m_vacate->isWaiting())
        onScreenVacated();
}

void CaptureWidget::shootFullScreen()
{
    const QPixmap picture = ScreenGrab::grabPrimaryScreen();
    // The companion window comes back only if it was visible when the shot was asked for.
    if (m_companionShownForShot && m_companion)
        m_companion->show();
    // Many Linux accounts have no desktop folder; the dialog would then
    // start in whatever folder the program was started from.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    ImageSaver::saveWithDialog(this, picture.toImage(), tr("全屏截图文件另存为："),
                               folder + QStringLiteral("/fullScreenShot"),
                               QStringLiteral("png(*.png);;jpg(*.jpg)"));
    KeyboardFocus::restoreFocus(m_focusForShot);
    QPixmapCache::clear();
}

// --- text recognition -------------------------------------------------------------

void CaptureWidget::recognizeText()
{
    m_layer->commitText();
    const QPixmap picture = selectionPixmap();
    // Recognition starts only during a capture, since its answer is meant for this region.
    if (picture.isNull() || !m_capturing)
        return;
    QString why;
    if (!m_recognizer->recognize(picture.toImage(), m_ocrKey, &why)) {
        showOcrMessage(QStringLiteral("OCR 请求失败"), why);
        return;
    }
    setRecognizing(true);
}

void CaptureWidget::onOcrReply(const OcrOutcome &outcome)
{
    setRecognizing(false);
    if (outcome.kind == OcrOutcome::ServiceError) {
        showOcrMessage(QStringLiteral("OCR API 错误"), outcome.message);
        return;
    }
    if (outcome.kind == OcrOutcome::Failed) {
        showOcrMessage(QStringLiteral("OCR 请求失败"), outcome.message);
        return;
    }
    const QString text = outcome.text.trimmed();
    if (text.isEmpty()) {
        showOcrMessage(QStringLiteral("OCR 结果"),
                       QStringLiteral("未识别到任何文字！\n(请确保截取的区域包含清晰的文本)"));
        return;
    }
    // Text of a single line goes straight to the clipboard; several lines open a result window
    // after the capture has ended.
    if (!text.contains(QLatin1Char('\n'))) {
        QGuiApplication::clipboard()->setText(text);
        endCapture();
        showToast(QStringLiteral("识别内容复制成功！"), 2000);
        return;
    }
    endCapture();
    // Not modal: a capture started while it is open must take the mouse.
    delete m_ocrResult.data();
    m_ocrResult = new OcrResultDialog(text, nullptr);
    // WA_DeleteOnClose deletes the window when it is closed, and m_ocrResult turns null then.
    m_ocrResult->setAttribute(Qt::WA_DeleteOnClose);
    m_ocrResult->show();
    m_ocrResult->raise();
    m_ocrResult->activateWindow();
}

void CaptureWidget::setRecognizing(bool recognizing)
{
    // The guard keeps override cursors balanced, since each setOverrideCursor pushes one that only
    // restoreOverrideCursor pops.
    if (recognizing == m_recognizing)
        return;
    m_recognizing = recognizing;
    if (m_toolBar)
        m_toolBar->setEnabled(!recognizing);
    if (recognizing)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CaptureWidget::stopRecognizing()
{
    m_recognizer->cancel();
    setRecognizing(false);
}

void CaptureWidget::showOcrMessage(const QString &title, const QString &text)
{
    InputGrabPause pause(this);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The service's words are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    DialogAbove::exec(box);
}

OcrResultDialog *CaptureWidget::ocrResult() const
{
    return m_ocrResult;
}

// --- settings, tray and floating button ---------------------------------------------

void CaptureWidget::loadSettings()
{
    const ShotSettings s = ShotSettings::load();
    m_layer->setColor(s.defaultColor);
    m_layer->setWidth(s.width());
    m_ocrKey = s.apiKey;
    // The tool bar shows the colour and width in use.
    if (m_toolBar)
        refreshToolState();
    emit settingsLoaded();
}

void CaptureWidget::applySettings(const QColor &color, int width, const QString &key)
{
    // Rebuilding the colour from its name drops any alpha, so the pen is always opaque.
    m_layer->setColor(QColor(color.name()));
    m_layer->setWidth(width);
    m_ocrKey = key;
    emit updateInfo();
    update();
}

void CaptureWidget::openSettings()
{
    InputGrabPause pause(this);
    SettingsDialog dialog(this);
    connect(&dialog, &SettingsDialog::sendInfo, this, &CaptureWidget::applySettings);
    DialogAbove::exec(dialog);
    // After the dialog, the stored settings are loaded again and replace what sendInfo applied
    // with what was saved.
    loadSettings();
}

QPoint CaptureWidget::shotPixel(const QPointF &p) const
{
    const qreal ratio = m_layer->clean().devicePixelRatio();
    // Example: ratio 1.25 and p=(10.6,4.2) give device pixel (13,5).
    return QPoint(qFloor(p.x() * ratio), qFloor(p.y() * ratio));
}

const DrawItemList &CaptureWidget::items() const
{
    // These getters expose the layer's state read-only and return references into it, valid while
    // the layer keeps them.
    return m_layer->items();
}

const QPixmap &CaptureWidget::canvas() const
{
    return m_layer->canvas();
}

const QPixmap &CaptureWidget::cleanShot() const
{
    return m_layer->clean();
}

const UndoHistory &CaptureWidget::history() const
{
    return m_layer->history();
}

QTextEdit *CaptureWidget::textEditor() const
{
    return m_layer->textEditor();
}

int CaptureWidget::tool() const
{
    return m_layer->toolId();
}

QColor CaptureWidget::penColor() const
{
    return m_layer->color();
}

int CaptureWidget::penWidth() const
{
    return m_layer->width();
}

PinWidget *CaptureWidget::lastPin() const
{
    return m_lastPin;
}
