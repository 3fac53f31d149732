#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "MagnifierSettings.h"

class QTimer;

// The screen magnifier: a frameless, always-on-top window that shows the
// screen around the pointer enlarged, repainted on a timer while it is
// shown. The left button drags it by its inside and resizes it by its
// edges; the right button hides it. It never takes the keyboard focus.
//
// Its zoom, refresh time, size and place are kept in an ini file of its own
// ("settings.ini" in helper's configuration folder by default, never in the
// folder the program was started from). Every value read is
// checked and brought into range; the file is written when the window is
// hidden, when a drag or resize ends, when the application quits and by
// saveSettings().
class QTMagnifier : public QWidget
{
    Q_OBJECT

public:
    // An empty `settingsFile` is the default one.
    explicit QTMagnifier(QWidget *parent = nullptr, const QString &settingsFile = QString());
    ~QTMagnifier() override;

    // The part of the screen shown for a pointer at `pointer`, on the screen
    // whose global geometry is `screen`, in an inner area of `inner` at
    // `zoom`: centred on the pointer, kept inside that screen, in global
    // coordinates cut to whole pixels.
    static QRect sourceRect(const QPoint &pointer, const QRect &screen, const QSizeF &inner, qreal zoom);

    qreal zoomFactor() const { return zoom_factor; }
    qreal frameWidth() const { return frame_width; }
    int refreshInterval() const { return refresh_interval_ms; }
    // The area inside the border, where the enlarged picture is drawn.
    QRectF innerRect() const;

public slots:
    // Places the window beside the pointer, on the side away from the
    // nearer edges of an `area` (the main window) laid from the origin; a
    // pointer on its middle lines leaves it where it is.
    void followPointer(const QPoint &pointer, const QSize &area);
    void saveSettings();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum Edge { NoEdge = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };
    void readSettings();
    int edgesAt(const QPoint &local) const;
    static Qt::CursorShape shapeFor(int edges);
    QSize minimumWindowSize() const;

    MagnifierSettings settings;
    float ui_scale = 1.0f;
    float zoom_factor = 2.0f;
    float frame_width = 1.0f;
    int window_x = 150;
    int window_y = 75;
    int window_width = 300;
    int window_height = 150;
    int refresh_interval_ms = 20;
    QTimer *refreshTimer;
    QPoint lastPos;
    bool moving = false;
    int resizing = NoEdge;
    QCursor cursor;
};
