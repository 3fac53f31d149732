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

    // What a window shows besides what it paints itself.
    struct Children
    {
        // Child widgets that draw themselves over the window where it may be
        // transparent (text being typed): drawn into the outline as well.
        Content drawn;
        // A child's place kept whole (a tool bar), in logical pixels, drawn
        // over `fill` where the window leaves it transparent.
        QRect kept;
        QColor fill;
    };

    // Paints the part `area` (logical pixels) of `content` with `painter`
    // on the window: directly where a compositor runs, else opaque with the
    // window cut to it and to its children. Only that part is worked out
    // again: whatever changes the window's drawing must repaint where.
    void paint(QPainter *painter, const QRect &area, const Content &content,
               const Children &children = Children());
    // Cuts the window where no compositor runs; from a show event, so that
    // the window is cut before it is mapped.
    void prepare(const Content &content, const Children &children = Children());

private:
    // Renders `area` of the window's drawing in device pixels, made opaque
    // where it is drawn, and cuts the window there; the X server hears only
    // of a changed outline. Returns the picture and where it lies (logical).
    QImage cut(QRect area, const Content &content, const Children &children, QPointF *at);
    void clear();

    QWidget *m_window;
    // One byte a device pixel, set where the window is drawn; null while the
    // window is whole.
    QImage m_mask;
};
