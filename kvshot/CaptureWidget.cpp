#include "CaptureWidget.h"

#include "AnnotationToolBar.h"
#include "CanvasTools.h"
#include "FloatWindow.h"
#include "ImageSaver.h"
#include "PinWidget.h"
#include "KeyboardFocus.h"
#include "ScreenGrab.h"
#include "XServer.h"
#include "Selection.h"
#include "SettingsDialog.h"
#include "ShotHotKeys.h"
#include "ShotSettings.h"
#include "Toast.h"
#include "ToolIcons.h"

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
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTabletEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace {

// Time given to other programs to repaint what our hidden windows covered
// before the screen is read.
constexpr int settleMs = 150;
constexpr int grabAttempts = 50;

using Tool = AnnotationToolBar::Tool;

bool isShiftOrCtrlHeld()
{
    return QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

// Lets a dialog or menu opened during a capture have the keyboard and the
// mouse, and takes them back afterwards.
class InputGrabPause
{
public:
    explicit InputGrabPause(CaptureWidget *capture)
        : m_capture(capture)
    {
        m_capture->releaseInput();
    }
    ~InputGrabPause()
    {
        if (m_capture->m_capturing && m_capture->isVisible())
            m_capture->grabInput();
    }
    InputGrabPause(const InputGrabPause &) = delete;
    InputGrabPause &operator=(const InputGrabPause &) = delete;

private:
    CaptureWidget *m_capture;
};

CaptureWidget::CaptureWidget(QWidget *parent, bool resident)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_resident(resident)
{
    setObjectName(QStringLiteral("captureWidget"));
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    m_network = new QNetworkAccessManager(this);
    m_grabRetry = new QTimer(this);
    m_grabRetry->setInterval(20);
    connect(m_grabRetry, &QTimer::timeout, this, &CaptureWidget::grabInput);

    if (m_resident) {
        m_floatWindow = new FloatWindow;
        m_floatWindow->installEventFilter(this);
        connect(m_floatWindow, &FloatWindow::singleClicked, this, &CaptureWidget::startCapture);
        connect(m_floatWindow, &FloatWindow::doubleClicked, this,
                &CaptureWidget::startFreeCapture);
        connect(m_floatWindow, &FloatWindow::rightClicked, this, &CaptureWidget::showFloatMenu);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_floatWindow->move(screen->geometry().right() - 70,
                                screen->geometry().bottom() - 100);
    }

    loadSettings();
    setupTextEditor();
    buildToolBar();
    connect(this, &CaptureWidget::updateInfo, this, &CaptureWidget::refreshToolState);

    if (m_resident) {
        buildTrayMenu();
        m_trayIcon = new QSystemTrayIcon(toolIcon(QStringLiteral("logo")), this);
        m_trayIcon->setToolTip(QStringLiteral("lumo截图助手"));
        m_trayIcon->setContextMenu(m_trayMenu);
        m_trayIcon->show();

        m_hotKeys = new ShotHotKeys(this);
        connect(m_hotKeys, &ShotHotKeys::activated, this, &CaptureWidget::onHotKey);
        // The screen is read before any message of ours is on it.
        startCapture();
        if (!m_hotKeys->failedKeys().isEmpty()) {
            const QString text = QStringLiteral("以下快捷键已被其他程序占用，无法使用：%1")
                                     .arg(m_hotKeys->failedKeys().join(QStringLiteral("、")));
            qWarning().noquote() << text;
            if (QSystemTrayIcon::isSystemTrayAvailable())
                m_trayIcon->showMessage(QStringLiteral("lumo截图助手"), text);
            else
                showToast(text, 3000);
        }
    }
}

CaptureWidget::~CaptureWidget()
{
    releaseInput();
    // Pins still open when the program ends go with it.
    for (const QPointer<PinWidget> &pin : qAsConst(m_pins))
        delete pin.data();
    delete m_floatWindow;
    delete m_trayMenu;
}

// --- capture life ---------------------------------------------------------------

void CaptureWidget::startFreeCapture()
{
    m_freeRequest = true;
    startCapture();
}

void CaptureWidget::startCapture()
{
    if (m_grabPending)
        return;
    const int delay = settleDelay();
    if (m_floatWindow)
        m_floatWindow->hide();
    if (delay == 0) {
        grabAndShow();
        return;
    }
    // Our own windows must be off the screen before it is read.
    releaseInput();
    m_grabRetry->stop();
    m_capturing = false;
    m_textEditor->hide();
    m_toolBar->hide();
    hide();
    XServer::sync();
    m_grabPending = true;
    QTimer::singleShot(delay, this, [this] {
        m_grabPending = false;
        grabAndShow();
    });
}

int CaptureWidget::settleDelay() const
{
    if (isVisible() || (m_floatWindow && m_floatWindow->isVisible()))
        return settleMs;
    // Hidden a moment ago: what was under it may not be repainted yet.
    if (m_lastHidden.isValid() && m_lastHidden.elapsed() < settleMs)
        return int(settleMs - m_lastHidden.elapsed());
    return 0;
}

void CaptureWidget::hideEvent(QHideEvent *event)
{
    m_lastHidden.start();
    QWidget::hideEvent(event);
}

void CaptureWidget::grabAndShow()
{
    m_desktopRect = ScreenGrab::desktopRect();
    setGeometry(m_desktopRect);
    m_cleanShot = ScreenGrab::grabDesktop(m_desktopRect);
    m_shotImage = m_cleanShot.toImage();
    m_canvas = m_cleanShot;

    m_freeMode = false;
    m_hasSelection = false;
    m_tool = Tool::Move;
    m_drawing = false;
    m_dragHandle = 0;
    m_selection = QRect();
    m_freePath = QPainterPath();
    m_freePoints.clear();
    m_vertexIndex = -1;
    m_movingItem.reset();
    m_tabletActive = false;
    resetHistory();
    // A pointer that rests where it is sends no move: the magnifier and the
    // colour keys start from where it is now.
    m_cursorPoint = QCursor::pos() - m_desktopRect.topLeft();

    m_textEditor->hide();
    m_textEditor->clear();
    m_toolBar->hide();
    if (!isVisible())
        m_focusBefore = KeyboardFocus::focusedWindow();
    m_capturing = true;
    m_started = true;
    show();
    raise();
    setCursor(Qt::CrossCursor);
    m_grabRetry->setProperty("attempts", 0);
    grabInput();
    emit captureStarted();
}

void CaptureWidget::grabInput()
{
    if (!m_capturing || !isVisible()) {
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

void CaptureWidget::enterEvent(QEvent *)
{
    // A popup of ours (menu, combo list) takes the grab and drops it when it closes.
    if (m_capturing && !m_inputGrabbed && !QApplication::activePopupWidget()
        && !QApplication::activeModalWidget()) {
        m_grabRetry->setProperty("attempts", 0);
        grabInput();
    }
}

void CaptureWidget::endCapture()
{
    commitText();
    m_toolBar->hide();
    releaseInput();
    m_grabRetry->stop();
    const bool wasCapturing = m_capturing;
    m_capturing = false;
    hide();
    if (wasCapturing)
        KeyboardFocus::restoreFocus(m_focusBefore);
    showFloatButtonIfWanted();
    if (wasCapturing)
        emit captureEnded();
}

void CaptureWidget::showFloatButtonIfWanted()
{
    if (!m_floatWindow)
        return;
    // Without a tray the floating button is the way back in.
    if (ShotSettings::load().floatWindow || !QSystemTrayIcon::isSystemTrayAvailable())
        m_floatWindow->show();
}

void CaptureWidget::onHotKey(int id)
{
    switch (id) {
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
    if (key == Qt::Key_Escape) {
        endCapture();
        return;
    }
    if (mods & Qt::AltModifier) {
        // The hot keys, when they reach us as plain keys during our grab.
        static const QHash<int, int> altKeys = {
            {Qt::Key_X, HotKeyCapture}, {Qt::Key_Q, HotKeyQuit},     {Qt::Key_A, HotKeyCaptureAgain},
            {Qt::Key_D, HotKeyClear},   {Qt::Key_P, HotKeyFullScreen}, {Qt::Key_C, HotKeyCopy},
        };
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
    if (key == Qt::Key_C && m_shotImage.rect().contains(m_cursorPoint)) {
        copyColorCode(true);
        endCapture();
    }
}

void CaptureWidget::copyColorCode(bool withToast)
{
    const QString code = CanvasTools::colorCode(m_shotImage.pixelColor(m_cursorPoint), m_rgbFormat);
    QGuiApplication::clipboard()->setText(code);
    if (withToast)
        showToast(QStringLiteral("颜色代码复制成功！"), 2000);
}

void CaptureWidget::showContextMenu(const QPoint &globalPos)
{
    InputGrabPause pause(this);
    QMenu menu(this);
    menu.setMaximumWidth(120);
    connect(menu.addAction(toolIcon(QStringLiteral("pen")), QStringLiteral("启动画笔")),
            &QAction::triggered, this, &CaptureWidget::startPen);
    connect(menu.addAction(toolIcon(QStringLiteral("nail")), QStringLiteral("钉住截图")),
            &QAction::triggered, this, &CaptureWidget::pinSelection);
    menu.addAction(toolIcon(QStringLiteral("longshot")), QStringLiteral("截取长图"));
    menu.addAction(toolIcon(QStringLiteral("ocr")), QStringLiteral("识别截图"));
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
    if (event->button() == Qt::RightButton) {
        m_cursorPoint = event->pos();
        if (!m_selection.isValid() && m_shotImage.rect().contains(m_cursorPoint)) {
            copyColorCode(false);
            endCapture();
        } else if (m_selection.contains(event->pos())) {
            showContextMenu(event->globalPos());
        } else {
            endCapture();
        }
        return;
    }
    if (event->button() != Qt::LeftButton || m_tabletActive)
        return;

    commitText();
    m_pressPoint = m_cursorPoint = event->pos();
    m_movedBy = QPoint();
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
    if (m_tool == Tool::Move) {
        m_movingItem.reset();
        for (int i = m_items.size() - 1; i >= 0; --i) {
            if (m_items.at(i)->contains(m_pressPoint)) {
                m_movingItem = m_items.at(i);
                snapshotState();
                return;
            }
        }
        m_dragHandle = hitTest(m_pressPoint);
        if (m_dragHandle != Selection::None) {
            m_savedSelection = m_selection;
            m_toolBar->hide();
            return;
        }
    }
    if (regionContains(m_pressPoint)) {
        beginGesture(m_pressPoint);
        return;
    }
    abandonRegion();
}

void CaptureWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tabletActive)
        return;
    const QPoint previous = m_cursorPoint;
    QPoint pos = event->pos();
    if (m_hasSelection && m_drawing && (m_tool == Tool::Pen || m_tool == Tool::Arrow))
        pos = constrained(pos, event->modifiers());
    m_cursorPoint = pos;

    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(pos);
        if (!m_hasSelection)
            update(QRegion(colorInfoRect(previous)) + colorInfoRect(pos));
        return;
    }
    if (!m_hasSelection) {
        const QRect before = m_freeMode ? Selection::outlineRect(m_freePath) : m_selection;
        if (m_freeMode) {
            if (QLineF(m_freePoints.last(), pos).length() > 1) {
                m_freePoints.append(pos);
                closeFreePath();
            }
        } else {
            m_selection = QRect(m_pressPoint, pos).normalized();
        }
        update(QRegion(before.united(m_selection).adjusted(-4, -4, 4, 4))
               + colorInfoRect(previous) + colorInfoRect(pos));
        return;
    }
    if (m_movingItem) {
        m_movingItem->moveBy(pos.x() - m_pressPoint.x(), pos.y() - m_pressPoint.y());
        m_pressPoint = pos;
        update();
        return;
    }
    if (m_dragHandle != Selection::None) {
        const QRect before = m_selection;
        if (m_dragHandle == Selection::Vertex) {
            m_freePoints[m_vertexIndex] = pos;
            closeFreePath();
        } else if (m_dragHandle == Selection::Inside) {
            // The region stays inside the captured picture.
            if (m_freeMode) {
                const QPoint delta =
                    Selection::clampedDelta(m_selection, pos - m_pressPoint, rect());
                for (QPoint &v : m_freePoints)
                    v += delta;
                closeFreePath();
                m_pressPoint += delta;
            } else {
                m_selection = m_savedSelection.translated(
                    Selection::clampedDelta(m_savedSelection, pos - m_pressPoint, rect()));
            }
        } else {
            m_selection = Selection::resized(m_savedSelection, m_dragHandle,
                                             pos.x() - m_pressPoint.x(), pos.y() - m_pressPoint.y());
        }
        update(before.united(m_selection).adjusted(-6, -6, 6, 6));
        return;
    }
    if (!m_drawing)
        return;
    switch (m_tool) {
    case Tool::Pen:
        addPenPoint(pos, -1);
        break;
    case Tool::Mosaic:
        applyMosaic(pos);
        return;
    case Tool::Eraser:
        erase(pos);
        return;
    default:
        break;
    }
    const QRect preview = previewBounds();
    update(preview.united(m_lastPreview));
    m_lastPreview = preview;
}

void CaptureWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_tabletActive)
        return;
    if (m_movingItem) {
        pushUndo();
        m_movingItem.reset();
        update();
        return;
    }
    if (m_dragHandle != Selection::None) {
        m_dragHandle = Selection::None;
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
    if (m_drawing)
        finishGesture(event->pos(), event->modifiers());
    m_freeRequest = false;
}

void CaptureWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    copySelection();
    endCapture();
}

void CaptureWidget::tabletEvent(QTabletEvent *event)
{
    // Only a pen-tip stroke with the pen tool is ours; everything else (a
    // hovering pen too) comes back as mouse events.
    switch (event->type()) {
    case QEvent::TabletPress:
        if (!m_hasSelection || m_tool != Tool::Pen || !regionContains(event->pos())) {
            event->ignore();
            return;
        }
        commitText();
        m_tabletActive = true;
        m_pressPoint = m_cursorPoint = event->pos();
        snapshotState();
        m_drawing = true;
        m_penPoints.clear();
        addPenPoint(event->posF(), event->pressure());
        break;
    case QEvent::TabletMove: {
        if (!m_tabletActive || !m_drawing) {
            event->ignore();
            return;
        }
        QPointF pos = event->posF();
        if (event->modifiers() & Qt::ShiftModifier) {
            if (qAbs(pos.x() - m_pressPoint.x()) > qAbs(pos.y() - m_pressPoint.y()))
                pos.setY(m_pressPoint.y());
            else
                pos.setX(m_pressPoint.x());
        }
        addPenPoint(pos, event->pressure());
        m_cursorPoint = pos.toPoint();
        const QRect preview = previewBounds();
        update(preview.united(m_lastPreview));
        m_lastPreview = preview;
        break;
    }
    case QEvent::TabletRelease: {
        if (!m_tabletActive) {
            event->ignore();
            return;
        }
        m_tabletActive = false;
        if (m_drawing) {
            m_drawing = false;
            auto item = QSharedPointer<PenItem>::create();
            item->points = m_penPoints;
            item->color = m_penColor;
            item->width = m_penWidth;
            m_items.append(item);
            pushUndo();
            update();
        }
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
}

// --- selection --------------------------------------------------------------------

QRect CaptureWidget::regionRect() const
{
    return m_freeMode ? Selection::outlineRect(m_freePath) : m_selection;
}

bool CaptureWidget::regionContains(const QPoint &p) const
{
    return m_freeMode ? m_freePath.contains(QPointF(p)) : m_selection.contains(p);
}

void CaptureWidget::closeFreePath()
{
    m_freePath = Selection::outline(m_freePoints);
    m_selection = Selection::outlineRect(m_freePath);
}

int CaptureWidget::hitTest(const QPoint &p)
{
    return Selection::hitTest(m_selection, m_freeMode, m_freePoints, m_freePath, m_tool, p,
                              &m_vertexIndex);
}

void CaptureWidget::finishSelection()
{
    if (Selection::isTooSmall(m_selection)) {
        m_selection = QRect();
        m_freePath = QPainterPath();
        m_freePoints.clear();
        m_hasSelection = false;
        m_toolBar->hide();
        return;
    }
    m_toolBar->adjustSize();
    m_toolBar->move(Selection::toolBarPosition(m_selection, m_toolBar->size(), size()));
    m_toolBar->show();
    m_toolBar->raise();
}

void CaptureWidget::abandonRegion()
{
    m_hasSelection = false;
    m_toolBar->hide();
    m_selection = QRect();
    m_freePath = QPainterPath();
    m_freePoints.clear();
    m_canvas = m_cleanShot;
    m_tool = Tool::Move;
    resetHistory();
    update();
}

void CaptureWidget::updateCursor(const QPoint &p)
{
    if (!m_hasSelection || m_tool != Tool::Move) {
        setCursor(Qt::CrossCursor);
        return;
    }
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i)->contains(p)) {
            setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    int vertex = -1;
    setCursor(Selection::cursorFor(Selection::hitTest(m_selection, m_freeMode, m_freePoints,
                                                      m_freePath, m_tool, p, &vertex)));
}

// --- drawing ----------------------------------------------------------------------

void CaptureWidget::buildToolBar()
{
    m_toolBar = new AnnotationToolBar(AnnotationToolBar::Kind::Capture, this);
    m_toolBar->setPenWidth(m_penWidth);
    connect(m_toolBar, &AnnotationToolBar::toolClicked, this, &CaptureWidget::onToolButton);
    connect(m_toolBar, &AnnotationToolBar::widthChosen, this, &CaptureWidget::onWidthChanged);
    connect(m_toolBar, &AnnotationToolBar::colorClicked, this, &CaptureWidget::pickColor);
    connect(m_toolBar, &AnnotationToolBar::undoClicked, this, &CaptureWidget::undo);
    connect(m_toolBar, &AnnotationToolBar::redoClicked, this, &CaptureWidget::redo);
    connect(m_toolBar, &AnnotationToolBar::pinClicked, this, &CaptureWidget::pinSelection);
    connect(m_toolBar, &AnnotationToolBar::saveClicked, this, &CaptureWidget::saveSelection);
    connect(m_toolBar, &AnnotationToolBar::copyClicked, this, &CaptureWidget::copySelection);
    connect(m_toolBar, &AnnotationToolBar::settingsClicked, this, &CaptureWidget::openSettings);
    connect(m_toolBar, &AnnotationToolBar::closeClicked, this, &CaptureWidget::endCapture);
    updateColorButton();
}

void CaptureWidget::onToolButton(int tool, bool clearAll)
{
    commitText();
    if (clearAll)
        clearCanvas();
    m_tool = tool;
    if (tool == Tool::Step)
        m_stepNumber = 1;
    updateCursor(m_cursorPoint);
}

void CaptureWidget::startPen()
{
    m_tool = Tool::Pen;
    updateCursor(m_cursorPoint);
}

void CaptureWidget::onWidthChanged(int width)
{
    m_penWidth = width;
}

void CaptureWidget::updateColorButton()
{
    m_toolBar->setPenColor(m_penColor);
    QPalette palette = m_textEditor->palette();
    palette.setColor(QPalette::Text, m_penColor);
    m_textEditor->setPalette(palette);
}

void CaptureWidget::refreshToolState()
{
    updateColorButton();
    m_toolBar->setPenWidth(m_penWidth);
    update();
}

void CaptureWidget::pickColor()
{
    InputGrabPause pause(this);
    const QColor chosen = QColorDialog::getColor(m_penColor, this, QStringLiteral("选择颜色"));
    if (!chosen.isValid())
        return;
    m_penColor = chosen;
    updateColorButton();
}

void CaptureWidget::setupTextEditor()
{
    m_textEditor = new QTextEdit(this);
    m_textEditor->setObjectName(QStringLiteral("textEditor"));
    m_textEditor->hide();
    m_textEditor->setAcceptRichText(false);
    // The editor grows with its lines instead of wrapping them, so the text
    // keeps the line breaks it will be drawn with.
    m_textEditor->setLineWrapMode(QTextEdit::NoWrap);
    m_textEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setStyleSheet(
        QStringLiteral("QTextEdit { background: rgba(0,0,0,0); border: 1px dashed white; }"));
    m_textEditor->installEventFilter(this);
    connect(m_textEditor, &QTextEdit::textChanged, this, &CaptureWidget::resizeTextEditor);
}

void CaptureWidget::resizeTextEditor()
{
    const QSizeF size = m_textEditor->document()->size();
    m_textEditor->resize(qMax(100, int(size.width()) + 10), qMax(40, int(size.height()) + 10));
}

bool CaptureWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_floatWindow && event->type() == QEvent::Hide)
        m_lastHidden.start();
    if (watched == m_textEditor && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, &CaptureWidget::commitText);
    return QWidget::eventFilter(watched, event);
}

void CaptureWidget::commitText()
{
    if (!m_textEditor || m_textEditor->isHidden())
        return;
    const QString text = m_textEditor->toPlainText();
    m_textEditor->hide();
    if (!text.trimmed().isEmpty()) {
        auto item = QSharedPointer<TextItem>::create();
        item->text = text;
        item->font = m_textEditor->font();
        item->color = m_penColor;
        item->width = m_penWidth;
        item->position = QPoint(m_textEditor->x() + 5,
                                m_textEditor->y() + QFontMetrics(item->font).ascent() + 5);
        snapshotState();
        m_items.append(item);
        pushUndo();
    }
    m_textEditor->clear();
    update();
}

void CaptureWidget::beginGesture(const QPoint &pos)
{
    snapshotState();
    m_lastPreview = QRect();
    switch (m_tool) {
    case Tool::Text: {
        QFont font(QStringLiteral("Arial"), m_penWidth + 14, QFont::Bold, false);
        m_textEditor->setFont(font);
        updateColorButton();
        m_textEditor->setGeometry(pos.x(), pos.y(), 120, 40);
        m_textEditor->show();
        m_textEditor->setFocus(Qt::OtherFocusReason);
        break;
    }
    case Tool::Pen:
        m_drawing = true;
        m_penPoints.clear();
        addPenPoint(pos, -1);
        break;
    case Tool::Step: {
        auto item = QSharedPointer<StepItem>::create();
        item->color = m_penColor;
        item->width = m_penWidth;
        item->center = pos;
        item->number = m_stepNumber++;
        m_items.append(item);
        pushUndo();
        m_drawing = false;
        update(item->box().adjusted(-2, -2, 2, 2));
        break;
    }
    case Tool::Mosaic:
        m_drawing = true;
        applyMosaic(pos);
        break;
    case Tool::Eraser:
        m_drawing = true;
        erase(pos);
        break;
    case Tool::Rect:
    case Tool::Ellipse:
    case Tool::Arrow:
        m_drawing = true;
        break;
    default:
        break;
    }
}

QPoint CaptureWidget::constrained(const QPoint &pos, Qt::KeyboardModifiers modifiers) const
{
    if (!(modifiers & Qt::ShiftModifier))
        return pos;
    QPoint p = pos;
    if (qAbs(p.y() - m_pressPoint.y()) < qAbs(p.x() - m_pressPoint.x()))
        p.setY(m_pressPoint.y());
    else
        p.setX(m_pressPoint.x());
    return p;
}

void CaptureWidget::finishGesture(const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    m_drawing = false;
    QPoint end = pos;
    if (m_tool == Tool::Pen || m_tool == Tool::Arrow)
        end = constrained(pos, modifiers);
    m_cursorPoint = end;
    const QRect rect = QRect(m_pressPoint, end).normalized();
    const bool dashed = modifiers & Qt::AltModifier;
    const bool filled = modifiers & Qt::ControlModifier;
    const bool square = modifiers & Qt::ShiftModifier;

    QSharedPointer<DrawItem> item;
    switch (m_tool) {
    case Tool::Pen: {
        addPenPoint(end, -1);
        auto pen = QSharedPointer<PenItem>::create();
        pen->points = m_penPoints;
        pen->dashed = dashed;
        item = pen;
        break;
    }
    case Tool::Rect: {
        auto r = QSharedPointer<RectItem>::create();
        r->rect = rect;
        r->dashed = dashed;
        r->filled = filled;
        r->square = square;
        item = r;
        break;
    }
    case Tool::Ellipse: {
        auto c = QSharedPointer<CircleItem>::create();
        c->rect = rect;
        c->dashed = dashed;
        c->filled = filled;
        c->circle = square;
        item = c;
        break;
    }
    case Tool::Arrow: {
        auto a = QSharedPointer<ArrowItem>::create();
        a->start = m_pressPoint;
        a->end = end;
        item = a;
        break;
    }
    default:
        break;
    }
    if (item) {
        item->color = m_penColor;
        item->width = m_penWidth;
        m_items.append(item);
    }
    pushUndo();
    update();
}

void CaptureWidget::addPenPoint(const QPointF &pos, double pressure)
{
    CanvasTools::addCapturePenPoint(m_penPoints, m_lastPenWidth, pos, pressure, m_penWidth,
                                    isShiftOrCtrlHeld());
}

void CaptureWidget::applyMosaic(const QPoint &p)
{
    const QRect block = CanvasTools::block(p, 2 * m_penWidth + 3, regionRect());
    update(CanvasTools::fillBlock(m_canvas, m_canvas, block));
}

void CaptureWidget::erase(const QPoint &p)
{
    const QRect block = CanvasTools::block(p, 4 * m_penWidth + 10, regionRect());
    const QRect changed = CanvasTools::restoreBlock(m_canvas, m_cleanShot, block);
    if (CanvasTools::eraseItems(m_items, p))
        update();
    else
        update(changed);
}

QRect CaptureWidget::previewBounds() const
{
    const int margin = 2 * m_penWidth + 20;
    if (m_tool == Tool::Pen && !m_penPoints.isEmpty()) {
        const bool dashed = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
        QRectF bounds(m_penPoints.last().pos, QSizeF(1, 1));
        const int from = dashed ? 0 : qMax(0, m_penPoints.size() - 2);
        for (int i = from; i < m_penPoints.size(); ++i)
            bounds = bounds.united(QRectF(m_penPoints.at(i).pos, QSizeF(1, 1)));
        if (m_penPoints.size() == 2)
            bounds = bounds.united(QRectF(m_penPoints.first().pos, QSizeF(1, 1)));
        return bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    }
    return QRect(m_pressPoint, m_cursorPoint).normalized().adjusted(-margin, -margin, margin,
                                                                     margin);
}

void CaptureWidget::paintPreviewItem(QPainter *painter)
{
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    if (m_tool == Tool::Pen && !m_penPoints.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_penColor);
        if (mods & Qt::AltModifier) {
            QPainterPath path(m_penPoints.first().pos);
            for (int i = 1; i < m_penPoints.size(); ++i)
                path.lineTo(m_penPoints.at(i).pos);
            painter->setPen(QPen(QBrush(m_penColor), m_penWidth, Qt::DashLine, Qt::RoundCap,
                                 Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
            return;
        }
        for (int i = 1; i < m_penPoints.size(); ++i) {
            const PenPoint &a = m_penPoints.at(i - 1);
            const PenPoint &b = m_penPoints.at(i);
            const qreal length = QLineF(a.pos, b.pos).length();
            const int n = qMax(1, int(3 * length));
            for (int j = 0; j <= n; ++j) {
                const qreal t = qreal(j) / n;
                const qreal r = (a.width + t * (b.width - a.width)) / 2;
                painter->drawEllipse(a.pos + t * (b.pos - a.pos), r, r);
            }
        }
        const qreal last = m_penPoints.last().width / 3;
        painter->drawEllipse(m_penPoints.last().pos, last, last);
        return;
    }
    painter->setPen(QPen(QBrush(m_penColor), m_penWidth, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->setBrush((mods & Qt::ControlModifier) ? QBrush(m_penColor) : QBrush(Qt::NoBrush));
    QRect rect = QRect(m_pressPoint, m_cursorPoint).normalized();
    if (mods & Qt::ShiftModifier)
        rect.setBottom(rect.top() + rect.right() - rect.left());
    switch (m_tool) {
    case Tool::Ellipse:
        painter->drawEllipse(rect);
        break;
    case Tool::Arrow: {
        ArrowItem arrow;
        arrow.color = m_penColor;
        arrow.width = m_penWidth;
        arrow.start = m_pressPoint;
        arrow.end = m_cursorPoint;
        arrow.paint(painter);
        break;
    }
    case Tool::Rect:
        painter->drawRect(rect);
        break;
    default:
        break;
    }
}

// --- painting ---------------------------------------------------------------------

void CaptureWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawPixmap(dirty, m_canvas, dirty);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool showRegion =
        m_hasSelection || (m_freeMode ? m_freePoints.size() > 2 : !m_selection.isNull());
    QRegion dim(dirty);
    if (showRegion)
        dim -= m_freeMode ? QRegion(QPolygon(m_freePoints)) : QRegion(m_selection);
    for (const QRect &r : dim)
        painter.fillRect(r, QColor(0, 0, 0, 120));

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
    if (m_hasSelection) {
        if (m_freeMode)
            painter.setClipPath(m_freePath);
        else
            painter.setClipRect(m_selection);
        for (const auto &item : qAsConst(m_items))
            item->paint(&painter);
        if (m_drawing)
            paintPreviewItem(&painter);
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
    const QPoint points[] = {s.topLeft(),    {cx, s.top()},     s.topRight(), {s.right(), cy},
                             s.bottomRight(), {cx, s.bottom()}, s.bottomLeft(), {s.left(), cy}};
    for (const QPoint &p : points)
        painter->drawRect(QRect(p - QPoint(3, 3), QSize(6, 6)));
}

QRect CaptureWidget::colorInfoRect(const QPoint &cursor) const
{
    const int cx = cursor.x();
    const int cy = cursor.y();
    const int x = cx + 155 > width() ? cx - 155 : cx + 15;
    const int y = cy + 129 > height() - 1 ? cy - 130 : cy + 15;
    return QRect(x - 2, y - 2, 145, 159);
}

void CaptureWidget::paintColorInfo(QPainter *painter)
{
    const int cx = m_cursorPoint.x();
    const int cy = m_cursorPoint.y();
    const QPixmap source = m_cleanShot.copy(QRect(cx - 23, cy - 13, 46, 26))
                               .scaled(140, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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

    if (!m_shotImage.rect().contains(m_cursorPoint))
        return;
    const QColor colour = m_shotImage.pixelColor(m_cursorPoint);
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

void CaptureWidget::snapshotState()
{
    m_pending = CanvasState{m_canvas, cloneItems(m_items)};
}

void CaptureWidget::pushUndo()
{
    m_history.push(m_pending);
}

void CaptureWidget::undo()
{
    CanvasState current{m_canvas, m_items};
    if (m_history.undo(current)) {
        m_canvas = current.canvas;
        m_items = current.items;
        update();
    }
}

void CaptureWidget::redo()
{
    CanvasState current{m_canvas, m_items};
    if (m_history.redo(current)) {
        m_canvas = current.canvas;
        m_items = current.items;
        update();
    }
}

void CaptureWidget::resetHistory()
{
    m_history.clear();
    m_items.clear();
}

void CaptureWidget::clearCanvas()
{
    snapshotState();
    m_items.clear();
    m_canvas = m_cleanShot;
    pushUndo();
    update();
}

// --- output -----------------------------------------------------------------------

QPixmap CaptureWidget::selectionPixmap() const
{
    if (!m_selection.isValid())
        return QPixmap();
    QImage image(m_selection.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_freeMode)
        painter.setClipPath(m_freePath.translated(-m_selection.topLeft()));
    painter.drawPixmap(QPoint(0, 0), m_canvas, m_selection);
    painter.translate(-m_selection.topLeft());
    for (const auto &item : m_items)
        item->paint(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

void CaptureWidget::copySelection()
{
    commitText();
    const QPixmap picture = selectionPixmap();
    if (picture.isNull())
        return;
    QGuiApplication::clipboard()->setPixmap(picture);
    showToast(QStringLiteral("图片复制成功！"), 1000);
    endCapture();
}

void CaptureWidget::saveSelection()
{
    commitText();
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
    commitText();
    const QPixmap picture = selectionPixmap();
    if (picture.isNull())
        return;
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
    const bool floatShown = m_floatWindow && m_floatWindow->isVisible();
    const int delay = settleDelay();
    // The save dialog takes the keyboard; afterwards it goes back to the
    // window that had it before the capture or the hot key.
    const unsigned long focus = m_capturing ? m_focusBefore : KeyboardFocus::focusedWindow();
    const bool wasCapturing = m_capturing;
    if (m_capturing || isVisible()) {
        commitText();
        m_toolBar->hide();
        releaseInput();
        m_grabRetry->stop();
        m_capturing = false;
        hide();
        if (wasCapturing)
            emit captureEnded();
    }
    if (m_floatWindow)
        m_floatWindow->hide();
    auto shoot = [this, floatShown, focus] {
        const QPixmap picture = ScreenGrab::grabPrimaryScreen();
        if (floatShown)
            m_floatWindow->show();
        // Many Linux accounts have no desktop folder; the dialog would then
        // start in whatever folder the program was started from.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
        ImageSaver::saveWithDialog(this, picture.toImage(), tr("全屏截图文件另存为："),
                                   folder + QStringLiteral("/fullScreenShot"),
                                   QStringLiteral("png(*.png);;jpg(*.jpg)"));
        KeyboardFocus::restoreFocus(focus);
        QPixmapCache::clear();
    };
    if (delay == 0) {
        shoot();
        return;
    }
    XServer::sync();
    QTimer::singleShot(delay, this, shoot);
}

// --- settings, tray and floating button ---------------------------------------------

void CaptureWidget::loadSettings()
{
    const ShotSettings s = ShotSettings::load();
    m_penColor = s.defaultColor;
    m_penWidth = s.width();
    m_ocrKey = s.apiKey;
    if (!m_floatWindow)
        return;
    if (!s.floatWindow && QSystemTrayIcon::isSystemTrayAvailable())
        m_floatWindow->hide();
    else if (m_started && !m_capturing && !m_grabPending && s.floatWindow)
        m_floatWindow->show();
}

void CaptureWidget::applySettings(const QColor &color, int width, const QString &key)
{
    m_penColor = QColor(color.name());
    m_penWidth = width;
    m_ocrKey = key;
    emit updateInfo();
    update();
}

void CaptureWidget::openSettings()
{
    InputGrabPause pause(this);
    SettingsDialog dialog(this);
    connect(&dialog, &SettingsDialog::sendInfo, this, &CaptureWidget::applySettings);
    dialog.exec();
    loadSettings();
}

void CaptureWidget::buildTrayMenu()
{
    m_trayMenu = new QMenu;
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("logo")), QStringLiteral("快速截图")),
            &QAction::triggered, this, &CaptureWidget::startCapture);
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("freeShot")),
                                  QStringLiteral("自由截图")),
            &QAction::triggered, this, &CaptureWidget::startFreeCapture);
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("setting")),
                                  QStringLiteral("设置中心")),
            &QAction::triggered, this, &CaptureWidget::openSettings);
    connect(m_trayMenu->addAction(toolIcon(QStringLiteral("exit")), QStringLiteral("退出工具")),
            &QAction::triggered, this, &CaptureWidget::confirmExitFromTray);
}

void CaptureWidget::showFloatMenu()
{
    QMenu menu;
    connect(menu.addAction(toolIcon(QStringLiteral("logo")), QStringLiteral("快速截图")),
            &QAction::triggered, this, &CaptureWidget::startCapture);
    connect(menu.addAction(toolIcon(QStringLiteral("freeShot")), QStringLiteral("自由截图")),
            &QAction::triggered, this, &CaptureWidget::startFreeCapture);
    connect(menu.addAction(toolIcon(QStringLiteral("setting")), QStringLiteral("参数设置")),
            &QAction::triggered, this, [this] {
                SettingsDialog dialog(this);
                connect(&dialog, &SettingsDialog::settingsUpdated, this,
                        &CaptureWidget::loadSettings);
                dialog.exec();
            });
    connect(menu.addAction(toolIcon(QStringLiteral("hide")), QStringLiteral("隐藏浮窗")),
            &QAction::triggered, this, &CaptureWidget::hideFloatWindow);
    connect(menu.addAction(toolIcon(QStringLiteral("exit")), QStringLiteral("退出软件")),
            &QAction::triggered, this, &CaptureWidget::confirmExitFromFloatMenu);
    menu.exec(QCursor::pos());
}

void CaptureWidget::hideFloatWindow()
{
    {
        SettingsDialog dialog(this);
        dialog.toggleFloatWindow();
    }
    if (m_floatWindow)
        m_floatWindow->hide();
}

void CaptureWidget::confirmExitFromTray()
{
    confirmExit(false);
}

void CaptureWidget::confirmExitFromFloatMenu()
{
    confirmExit(true);
}

void CaptureWidget::confirmExit(bool fromFloatMenu)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("操作提示："),
                    fromFloatMenu
                        ? QStringLiteral("你确定要退出lumo截图工具吗？？\n\n也可以选择隐藏哦！方便你随时使用！")
                        : QStringLiteral("你确定要退出lumo截图工具吗？？\n\n也可以选择后台继续运行哦！方便随时使用！"),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("exitBox"));
    // One role for all buttons keeps them in this order under every
    // desktop's button layout.
    QPushButton *hideButton = nullptr;
    QPushButton *stayButton = nullptr;
    if (fromFloatMenu)
        hideButton = box.addButton(QStringLiteral("隐藏"), QMessageBox::ActionRole);
    else
        stayButton = box.addButton(QStringLiteral("后台运行"), QMessageBox::ActionRole);
    QPushButton *quitButton = box.addButton(QStringLiteral("退出"), QMessageBox::ActionRole);
    if (fromFloatMenu)
        stayButton = box.addButton(QStringLiteral("取消"), QMessageBox::ActionRole);
    box.setDefaultButton(stayButton);
    box.setEscapeButton(stayButton);
    box.exec();
    if (box.clickedButton() == quitButton)
        QCoreApplication::exit(0);
    else if (hideButton && box.clickedButton() == hideButton)
        hideFloatWindow();
}

PinWidget *CaptureWidget::lastPin() const
{
    return m_lastPin;
}
