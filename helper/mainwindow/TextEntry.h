#pragma once

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class DrawScene;
class GraphicsSimpleTextItem;
class NotePaper;
class QGraphicsView;
class QWidget;

// Text typed onto the pages through the note paper, never in place on a
// page: the note paper opens at the pointer or over the text edited, and
// what is typed becomes a text item of the page it was begun on, as one
// undoable step. One note paper serves every page, made when the first
// text is begun.
class TextEntry : public QObject
{
    Q_OBJECT

public:
    // How the note paper shows the text: its size, its colour and the
    // colour named in its style sheet.
    struct Style
    {
        int size = 20;
        QColor colour;
        QColor sheetColour;
    };

    // The note paper is made as a child of `window`.
    TextEntry(QWidget *window, QGraphicsView *view, QObject *parent = nullptr);

    // A new text on the page, begun where the pointer is.
    void start(DrawScene *page, const Style &style);
    // The selected text item of the page, opened for editing; the item
    // stays on the page, hidden, until the edited text takes its place.
    void edit(DrawScene *page, const Style &style);
    // Commits what is typed to the page it was begun on.
    void finish();
    // The pointer moved over a page: leaving the note paper commits the
    // text; within it, the click it follows places the text cursor. The
    // right press that then comes to end the text only ends it: it opens
    // no menu on the page.
    void followPointer();

    bool isOpen() const;
    // The note paper, made on the first call.
    NotePaper *notePaper();
    // The last text item made from the note paper.
    GraphicsSimpleTextItem *currentTextItem() const;

signals:
    // A text went onto a page with that size and colour.
    void committed(int size, const QColor &colour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(DrawScene *page, const Style &style);
    void commit(DrawScene *page, int size, const QColor &colour);
    void close(DrawScene *page);

    QWidget *m_window;
    NotePaper *m_paper = nullptr;
    QGraphicsView *m_view;
    QPointer<GraphicsSimpleTextItem> m_edited;
    QPointer<GraphicsSimpleTextItem> m_current;
    QMetaObject::Connection m_commit;
    // The pointer left the note paper and so ended the text; the teacher's
    // right press that ends it is still to come. Any other press or key
    // on the page is something else.
    bool m_endingPressDue = false;
    bool m_swallowRelease = false;
};
