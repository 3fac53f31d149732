#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include "ItemAttrChange.h"
#include "ItemAttributes.h"

class DrawScene;
class PageSet;
class QGraphicsItem;
class QGraphicsView;
class QPushButton;
class QWidget;
class itemAttr;
class itemEditTool;

// The commands on the selected shapes of the current page: the edit bar
// that floats beside the selection (edit, save, copy, group, ungroup,
// rotate, lock, delete), the attribute panel it opens, and the unlock
// buttons of locked shapes. Every change it makes is an undo step of the
// page. It keeps the attributes read from a selection, which a new text
// also takes its size and colour from. The bar and the panel are made when
// first wanted: a lesson that never selects a shape does not wait for them.
class ItemEditing : public QObject
{
    Q_OBJECT

public:
    ItemEditing(QWidget *window, QGraphicsView *view, const PageSet *pages);

    // The attributes of the last selected shape (or the last text entered).
    ItemAttributes &attributes() { return m_attr; }

    // Made on the first call.
    itemEditTool *editBar();
    itemAttr *attributePanel();

    // What a page reports of its selection places and hides the bar.
    void connectPage(DrawScene *page);
    // Beside the page's selection (hidden when nothing is selected).
    void placeEditBar(DrawScene *page);
    void hideEditBar();
    // After an undo or a redo: a bar beside nothing goes.
    void afterUndo(DrawScene *page);
    // Bar and panel, those shown: they bypass the window manager and are
    // stacked above the window by it.
    QList<QWidget *> shownPanels() const;

    // The bar's commands, on the current page's selection.
    void deleteItems();
    void copyItems();
    void lockItems();
    void rotateItems();
    void createGroup();
    void breakGroup();
    void saveItems();
    // Fills the panel from the first selected shape and shows it under the
    // bar; a group is taken apart first (one undo step) and put together
    // again when the panel closes.
    void showItemAttr();

    // Another page is shown: the bar beside the last page's selection
    // goes, and only the unlock buttons of the page shown are on the
    // screen (the others come back with their page).
    void showPage(const DrawScene *page);
    // Takes away every unlock button (the pages they served were freed).
    void dropUnlockButtons();
    // The unlock buttons on the screen.
    QList<QPushButton *> unlockButtons() const;

private:
    DrawScene *page() const;
    QPoint toGlobal(const QPointF &scenePoint) const;
    void readAttributes(const QGraphicsItem *item);
    void changeAttribute(ItemAttrChange::Kind kind);
    void closeItemAttr();
    void addUnlockButton(DrawScene *page, QGraphicsItem *item);

    QWidget *m_window;
    QGraphicsView *m_view;
    const PageSet *m_pages;
    ItemAttributes m_attr;
    itemEditTool *m_bar = nullptr;
    itemAttr *m_panel = nullptr;
    // A group was taken apart for the panel.
    bool m_groupOpened = false;
    // One per opening of the panel: the changes of one opening merge.
    quint64 m_session = 0;
    struct UnlockButton
    {
        QPointer<QPushButton> button;
        QPointer<DrawScene> page;
    };
    QList<UnlockButton> m_unlockButtons;
};
