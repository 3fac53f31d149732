#pragma once

#include <QBrush>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QTransform>

#include <functional>

class DrawScene;
class QGraphicsItem;
class QGraphicsScene;

// A picture of a page as a view shows it, in the view's pixels: the page's
// background and its settled shapes, the ones nobody is working on. The
// view blits it and paints only the live items over it: the selected
// shapes with their handles, the shape being drawn, a tool's outline and
// whatever changed since the last frame. Painted in the same order as the
// view paints, so that the blit and the live items give the same pixels
// as painting everything.
//
// Every frame the picture compares each top-level item with what it
// painted of it, and paints again only where something changed: a change
// costs what the changed area costs. A new item, or one left alone for a
// frame, settles into the picture; a settled item that is selected leaves
// it, and so does any settled item above a live one where they overlap,
// so that the live ones can be painted last.
class PagePicture
{
public:
    // Everything the picture depends on besides the items.
    struct Layout
    {
        const QGraphicsScene* scene = nullptr;
        QTransform transform;   // scene to view pixels
        QSize size;             // of the view
        int pixelRatio = 1;     // device pixels per view pixel
        QSize dpi;              // the view's logical dots per inch, for fonts
        QBrush fill;            // the view's own opaque background, if any
        QPainter::RenderHints hints;
        QBrush background;      // the scene's and the view's background
        QBrush viewBackground;
        int grid = 0;           // the page's grid step, 0 without grid
        qint64 backdrop = 0;    // the picture shown under the page, by its cache key
        bool operator==(const Layout& other) const;
        bool operator!=(const Layout& other) const { return !(*this == other); }
    };

    // Paints the page's background under the view pixels of a rect, as the
    // view draws it.
    using BackgroundPainter = std::function<void(QPainter*, const QRect&)>;

    // Brings the picture up to date with the page's items; rebuilds it
    // whole when the layout changed. False when there is nothing to show
    // (no page, an empty view).
    bool refresh(DrawScene* page, const Layout& layout, const BackgroundPainter& background);
    // Drops the image and everything known of the items.
    void clear();

    // Top-level items the view paints over the picture.
    bool isLive(const QGraphicsItem* topLevelItem) const { return !m_settled.contains(topLevelItem); }
    const QImage& image() const { return m_image; }
    // How often the whole picture was painted, and how many pixels were
    // painted again since it was made (for measuring).
    int rebuilds() const { return m_rebuilds; }
    qint64 repaintedPixels() const { return m_repaintedPixels; }

private:
    // What the picture painted of a top-level item and everything under it.
    struct Record
    {
        quint64 state = 0;   // a hash of all that shows of it
        QRect area;          // the view pixels it may paint
        int position = 0;    // in the stacking order, bottom first
        bool settled = false;
    };

    Record recordOf(const QGraphicsItem* item) const;
    // Paints the background and the listed items (in stacking order) anew
    // inside region.
    void paintRegion(DrawScene* page, const QRegion& region, const QList<QGraphicsItem*>& items,
                     const BackgroundPainter& background);
    // Paints an item over what the picture holds, inside region.
    void paintOver(DrawScene* page, QGraphicsItem* item, const QRegion& region);
    void preparePainter(QPainter* painter) const;

    QImage m_image;
    Layout m_layout;
    QHash<const QGraphicsItem*, Record> m_records;
    QSet<const QGraphicsItem*> m_settled;
    int m_rebuilds = 0;
    qint64 m_repaintedPixels = 0;
};
