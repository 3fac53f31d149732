#pragma once

#include <QGraphicsView>
#include <QPointer>
#include <QRegion>

#include "PagePicture.h"

class DrawScene;

// The view that shows a page: it keeps a picture of the page's settled
// shapes and paints only the live ones over it, so that a repaint of a
// page that did not change is a blit and a change costs what its area
// costs. What it shows is what painting every item gives. When another
// page is shown, the page shown before drops its paint caches; its picture
// is kept, so that turning back to it shows it at once.
class PageView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Off, every repaint paints every item in the repainted area.
    void setPictureEnabled(bool enabled);
    bool isPictureEnabled() const { return m_enabled; }
    const PagePicture& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                   const QStyleOptionGraphicsItem options[]) override;
    void hideEvent(QHideEvent* event) override;

private:
    PagePicture::Layout layout() const;
    void turnTo(DrawScene* page);
    bool overPicture() const { return m_overPicture; }

    PagePicture m_picture;
    // The page painted last, which drops its caches when another is shown.
    QPointer<DrawScene> m_shown;
    // The page shown before it, and its picture.
    PagePicture m_previousPicture;
    QPointer<DrawScene> m_previous;
    QRegion m_exposed;
    bool m_overPicture = false;
    bool m_enabled = true;
};
