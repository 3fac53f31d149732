/*
 * A frameless, always-on-top magnifier window. While it is shown a timer repaints it; each paint
 * grabs the screen area around the pointer, chosen by sourceRect, and stretches it into the inner
 * area at zoom_factor. Dragging inside moves it, dragging within frame_width of an edge resizes
 * it, and a right click closes it. Size, place, zoom and refresh rate are read and clamped from
 * MagnifierSettings at construction, and saved on hide, after a drag, at quit and on destruction.
 */
#include "QTMagnifier.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QtMath>

namespace {

// The smallest enlarged area, in pixels, inside the border.
constexpr int smallestInside = 16;

float checkedFloat(const MagnifierSettings &settings, const char *key, float fallback, float low, float high)
{
    const QString text = settings.value(QLatin1String(key));
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (text.isNull() || !ok || !qIsFinite(value))
        return fallback;
    return qBound(low, value, high);
}

int checkedInt(const MagnifierSettings &settings, const char *key, int fallback, int low, int high)
{
    const QString text = settings.value(QLatin1String(key));
    bool ok = false;
    const int value = text.toInt(&ok);
    if (text.isNull() || !ok)
        return fallback;
    return qBound(low, value, high);
}

QRect desktopGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 4096, 4096);
}

// One axis of the source rectangle: `length` whole pixels centred on the
// pixel `pointer`, inside [start, start + extent).
int sourceStart(int pointer, int start, int extent, int length)
{
    // For example, with the screen starting at 0, an extent of 1920 and a length of 150: pointer
    // 50 gives 0, pointer 1900 gives 1920 - 150 = 1770, and pointer 1000 gives floor(1000.5 - 75)
    // = 925, so the pointer's pixel sits at index 75.
    const int offset = pointer - start;
    if (length / 2.0 > offset)
        return start;
    if (offset > extent - length / 2.0)
        return start + extent - length;
    return qFloor(pointer + 0.5 - length / 2.0);
}

} // namespace

// An empty settingsFile means the default path in helper's configuration folder.
QTMagnifier::QTMagnifier(QWidget *parent, const QString &settingsFile)
    : QWidget(parent)
    , settings(settingsFile.isEmpty() ? MagnifierSettings::defaultPath() : settingsFile)
    , refreshTimer(new QTimer(this))
    , cursor(Qt::OpenHandCursor)
{
    // Settings are read first because minimumWindowSize and the geometry below depend on
    // frame_width and the stored window.
    readSettings();
    setMinimumSize(minimumWindowSize());
    setGeometry(window_x, window_y, window_width, window_height);
    setMouseTracking(true);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint
                   | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setCursor(cursor);
    refreshTimer->setInterval(refresh_interval_ms);
    // QOverload picks update() without arguments out of QWidget's overloads of update.
    connect(refreshTimer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    setStyleSheet(QStringLiteral("background-color:#e0e0e0;border:1px #e0e0e0 dashline;"));
    // Also saved at quit, since the widget need not be hidden or destroyed before then.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QTMagnifier::saveSettings);
}

QTMagnifier::~QTMagnifier()
{
    saveSettings();
}

void QTMagnifier::readSettings()
{
    settings.load();
    const QRect desktop = desktopGeometry();
    ui_scale = checkedFloat(settings, "ui_scale", 1.0f, 0.1f, 10.0f);
    zoom_factor = checkedFloat(settings, "zoom_factor", 2.0f, 1.0f, 16.0f);
    frame_width = checkedFloat(settings, "frame_width", 1.0f, 0.0f, 20.0f);
    const QSize smallest = minimumWindowSize();
    // qMax keeps the upper bound at least the minimum on a desktop smaller than the minimum
    // window, as qBound needs low <= high.
    window_width = checkedInt(settings, "window_width", 300, smallest.width(),
                              qMax(smallest.width(), desktop.width()));
    window_height = checkedInt(settings, "window_height", 150, smallest.height(),
                               qMax(smallest.height(), desktop.height()));
    // Halved int limits keep x + width from overflowing in the intersects test below.
    window_x = checkedInt(settings, "window_x", 150, INT_MIN / 2, INT_MAX / 2);
    window_y = checkedInt(settings, "window_y", 75, INT_MIN / 2, INT_MAX / 2);
    // A window stored wholly off the desktop comes back to its first place.
    if (!QRect(window_x, window_y, window_width, window_height).intersects(desktop)) {
        // A window stored wholly off the desktop comes back to (150, 75), keeping its stored size.
        window_x = 150;
        window_y = 75;
    }
    // Between 10 and 1000 ms, 20 ms by default, which is 50 repaints a second.
    refresh_interval_ms = checkedInt(settings, "refresh_interval_ms", 20, 10, 1000);
}

void QTMagnifier::saveSettings()
{
    // Six significant digits, so the float values read back as written.
    settings.setValue(QStringLiteral("ui_scale"), QString::number(ui_scale, 'g', 6));
    settings.setValue(QStringLiteral("zoom_factor"), QString::number(zoom_factor, 'g', 6));
    settings.setValue(QStringLiteral("frame_width"), QString::number(frame_width, 'g', 6));
    settings.setValue(QStringLiteral("window_x"), QString::number(geometry().x()));
    settings.setValue(QStringLiteral("window_y"), QString::number(geometry().y()));
    settings.setValue(QStringLiteral("window_width"), QString::number(width()));
    settings.setValue(QStringLiteral("window_height"), QString::number(height()));
    settings.setValue(QStringLiteral("refresh_interval_ms"), QString::number(refresh_interval_ms));
    QString why;
    if (!settings.save(&why))
        qWarning("The magnifier's settings were not written to %s: %s", qPrintable(settings.path()),
                 qPrintable(why));
}

QSize QTMagnifier::minimumWindowSize() const
{
    // For example a frame_width of 1.5 gives ceil(3) = 3 and a minimum of 19 by 19.
    const int border = qCeil(2 * frame_width);
    return QSize(border + smallestInside, border + smallestInside);
}

QRectF QTMagnifier::innerRect() const
{
    // The picture fills this, leaving frame_width on each side for the style sheet's background
    // and border.
    return QRectF(frame_width, frame_width, width() - 2 * frame_width, height() - 2 * frame_width);
}

QRect QTMagnifier::sourceRect(const QPoint &pointer, const QRect &screen, const QSizeF &inner, qreal zoom)
{
    // !(zoom > 0) also rejects NaN.
    if (!(zoom > 0) || inner.isEmpty() || screen.isEmpty())
        return QRect();
    // The inner size divided by the zoom, truncated, at least 1 pixel and no more than the screen;
    // for example an inner 298 by 148 at zoom 2 gives 149 by 74.
    const int w = qBound(1, int(inner.width() / zoom), screen.width());
    const int h = qBound(1, int(inner.height() / zoom), screen.height());
    return QRect(sourceStart(pointer.x(), screen.left(), screen.width(), w),
                 sourceStart(pointer.y(), screen.top(), screen.height(), h), w, h);
}

void QTMagnifier::followPointer(const QPoint &pointer, const QSize &area)
{
    const int middleX = area.width() / 2;
    const int middleY = area.height() / 2;
    // A pointer exactly on a middle line leaves the window where it is.
    if (pointer.x() == middleX || pointer.y() == middleY)
        return;
    // The window goes to the left of a pointer in the right half, else 10 pixels to its right;
    // above a pointer in the lower half with a 35-pixel gap, else 30 pixels below it.
    const int left = pointer.x() > middleX ? pointer.x() - width() + 10 : pointer.x() + 10;
    const int top = pointer.y() > middleY ? pointer.y() - height() - 35 : pointer.y() + 30;
    move(left, top);
}

void QTMagnifier::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // PE_Widget paints the style sheet's background and border, which show around the picture.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    // The pointer's position is read at each paint, so it is current even when no mouse event
    // reaches this window.
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        return;
    const QRectF inner = innerRect();
    const QRect screenArea = screen->geometry();
    const QRect source = sourceRect(pointer, screenArea, inner.size(), zoom_factor);
    if (source.isEmpty())
        return;
    // The screen grabs in its own coordinates.
    const QPixmap picture = screen->grabWindow(0, source.x() - screenArea.x(), source.y() - screenArea.y(),
                                               source.width(), source.height());
    // The grab is made in the screen's own coordinates, hence the screen origin subtracted from
    // source; its pixels are then scaled into inner, and an inner size that is not a whole
    // multiple of the zoom stretches slightly.
    painter.drawPixmap(inner, picture, QRectF(picture.rect()));
}

void QTMagnifier::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshTimer->start();
}

void QTMagnifier::hideEvent(QHideEvent *event)
{
    // Repainting stops while hidden, and the place is saved.
    refreshTimer->stop();
    saveSettings();
    QWidget::hideEvent(event);
}

int QTMagnifier::edgesAt(const QPoint &local) const
{
    const qreal fw = frame_width;
    int edges = NoEdge;
    // The left band is [0, fw) and the right band [width - fw, width]; a frame_width of 0 gives no
    // edges, so only moving remains.
    if (local.x() >= 0 && local.x() < fw)
        edges |= Left;
    if (local.x() >= width() - fw && local.x() <= width())
        edges |= Right;
    if (local.y() >= 0 && local.y() < fw)
        edges |= Top;
    if (local.y() >= height() - fw && local.y() <= height())
        edges |= Bottom;
    return edges;
}

Qt::CursorShape QTMagnifier::shapeFor(int edges)
{
    const bool horizontal = edges & (Left | Right);
    const bool vertical = edges & (Top | Bottom);
    if (horizontal && vertical) {
        // Top-left and bottom-right corners take the falling diagonal, the other two corners the
        // rising one.
        const bool falling = (edges & Left && edges & Top) || (edges & Right && edges & Bottom);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::OpenHandCursor;
}

void QTMagnifier::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // close hides the window, and hideEvent then saves the settings.
        close();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    lastPos = event->globalPos();
    resizing = edgesAt(event->pos());
    // A press on a border resizes by those edges; a press elsewhere moves the window.
    moving = resizing == NoEdge;
    cursor.setShape(moving ? Qt::ClosedHandCursor : shapeFor(resizing));
    setCursor(cursor);
}

void QTMagnifier::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint now = event->globalPos();
    // Deltas come from global positions because the window moves under the pointer, which shifts
    // local positions.
    const QPoint delta = now - lastPos;
    lastPos = now;

    // Neither moving nor resizing, a move only updates the cursor; mouse tracking delivers these
    // moves with no button held.
    if (!moving && resizing == NoEdge) {
        cursor.setShape(shapeFor(edgesAt(event->pos())));
        setCursor(cursor);
        return;
    }
    QRect area = geometry();
    const QSize smallest = minimumWindowSize();
    if (moving)
        area.translate(delta);
    if (resizing & Left)
        area.setLeft(qMin(area.left() + delta.x(), area.right() + 1 - smallest.width()));
    if (resizing & Right)
        area.setRight(qMax(area.right() + delta.x(), area.left() - 1 + smallest.width()));
    if (resizing & Top)
        area.setTop(qMin(area.top() + delta.y(), area.bottom() + 1 - smallest.height()));
    if (resizing & Bottom)
        area.setBottom(qMax(area.bottom() + delta.y(), area.top() - 1 + smallest.height()));
    setGeometry(area);
}

void QTMagnifier::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Saved only after a real move or resize, not after a plain click.
    const bool dragged = moving || resizing != NoEdge;
    moving = false;
    resizing = NoEdge;
    cursor.setShape(shapeFor(edgesAt(event->pos())));
    setCursor(cursor);
    if (dragged)
        saveSettings();
}
