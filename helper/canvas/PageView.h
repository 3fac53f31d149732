#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include "PagePicture.h"

class DrawScene;

// The view that shows a page: it keeps a picture of the page's settled
// shapes and paints only the live ones over it, so that a repaint of a
// page that did not change is a blit and a change costs what its area
// costs. What it shows is what painting every item gives. When another
// page is shown, the page left drops its paint caches and its picture is
// kept (up to a budget, the pages shown longest ago go first), so that
// turning back to it shows it at once; the pages it may be turned to next
// get their pictures while the program is idle.
class PageView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Off, every repaint paints every item in the repainted area.
    void setPictureEnabled(bool enabled);
    bool isPictureEnabled() const { return m_enabled; }
    const PagePicture& picture() const { return m_picture; }

    // What lies under the window where it cannot be see-through (no
    // compositor): a picture of the desktop, shown under the page at the
    // window's size. Null for none.
    void setBackdrop(const QPixmap& backdrop);
    bool showsBackdrop() const { return !m_backdrop.isNull() && isVisible(); }

    // The pages the view may be turned to next (the ones before and after
    // the page shown): their pictures are painted while the program is
    // idle, one page at a time.
    void setNearPages(const QList<DrawScene*>& pages);
    // Pictures kept of pages not shown, and their bytes (for measuring).
    int keptPictures() const { return m_kept.size(); }
    qint64 keptBytes() const;
protected:
    void paintEvent(QPaintEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                   const QStyleOptionGraphicsItem options[]) override;
    void hideEvent(QHideEvent* event) override;

private:
    // No shape is on the page: no picture is made of it.
    static bool isBlank(const DrawScene* page);
    PagePicture::Layout layout(DrawScene* page) const;
    // What a repaint shows under the items in the view pixels: the
    // backdrop and the page's background.
    void paintUnder(DrawScene* page, QPainter* painter, const QRect& pixels);
    void paintBackdrop(QPainter* painter, const QRect& pixels);
    void turnTo(DrawScene* page);
    bool overPicture() const { return m_overPicture; }
    void keep(DrawScene* page, PagePicture&& picture);
    void forget(QObject* page);
    void keepWithinBudget();
    void prepareNearPage();

    PagePicture m_picture;
    // The page painted last, which drops its caches when another is shown.
    QPointer<DrawScene> m_shown;
    // Pictures of pages not shown, and the pages in the order they were
    // last shown or prepared (the oldest first).
    QHash<QObject*, PagePicture> m_kept;
    QList<QObject*> m_keptOrder;
    QList<QPointer<DrawScene>> m_near;
    QTimer m_prepare;
    QPixmap m_backdrop;
    QRegion m_exposed;
    bool m_overPicture = false;
    bool m_enabled = true;
};
