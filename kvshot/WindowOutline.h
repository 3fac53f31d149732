#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>

class QPainter;
class QWidget;

// The tool's translucent windows that are not rectangles (a pin of a
// free-form capture, the round floating button) show black where they are
// transparent when no compositing manager runs: there the window is cut to
// what it draws, and every pixel it shows is drawn opaque (a partly
// transparent one would show darkened). With a compositor the window
// stays whole and translucent.
class WindowOutline : public QObject
{
public:
    // Draws a window's picture, in its logical pixels.
    using Content = std::function<void(QPainter *)>;

    explicit WindowOutline(QWidget *window);

    // Whether windows must be cut to what they draw.
    static bool isNeeded();

    // Paints `content` with `painter` on the window: directly where a
    // compositor runs, else as cut(). `kept` (logical pixels) stays whole,
    // drawn over `fill` where `content` leaves it transparent: a child
    // window's place, whatever it draws.
    void paint(QPainter *painter, const Content &content, const QRect &kept = QRect(),
               const QColor &fill = QColor());
    // Cuts the window to `content` where no compositor runs; from a show
    // event, so that the window is cut before it is mapped.
    void prepare(const Content &content, const QRect &kept = QRect(), const QColor &fill = QColor());

private:
    // `content` at the window's size in device pixels, made opaque where it
    // is drawn, with the window cut to it. The X server hears only of a
    // changed outline.
    QImage cut(const Content &content, const QRect &kept, const QColor &fill);
    void clear();

    QWidget *m_window;
    QImage m_mask; // the outline the X server holds; null while the window is whole
};
