/*
 * Runs one note-paper window for typing text onto pages. `start` and `edit` place the paper and
 * call `open`, which styles and shows it and connects the paper's `sendTextContent` to `commit`,
 * bound to the page through a QPointer. `commit` turns the plain text into a new text item, or a
 * replacement for the edited one, through the page's undo stack, then closes the paper. Event
 * filters on the view and its viewport swallow the right press and release that follow a text
 * ended by the pointer leaving the paper.
 */
#include "TextEntry.h"

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsSimpleTextItem.h"
#include "NotePaper.h"
#include "commands.h"

#include <QCursor>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QUndoStack>

TextEntry::TextEntry(QWidget *window, QGraphicsView *view, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_view(view)
{
    // The viewport gets the mouse presses and releases. The filter on the view catches key presses
    // that go to the view.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
}

GraphicsSimpleTextItem *TextEntry::currentTextItem() const
{
    return m_current;
}

bool TextEntry::isOpen() const
{
    return m_paper && m_paper->isVisible();
}

NotePaper *TextEntry::notePaper()
{
    if (m_paper)
        return m_paper;
    m_paper = new NotePaper(m_window);
    QGraphicsView *view = m_view;
    // Grabs the window's pixels under a global rectangle. For example, with the window at
    // (100,50), the area (300,200) 40×30 is grabbed at (200,150) 40×30 in window coordinates.
    m_paper->setPageBelow([view](const QRect &screenArea) {
        QWidget *window = view->window();
        return window->grab(QRect(window->mapFromGlobal(screenArea.topLeft()), screenArea.size()));
    });
    return m_paper;
}

void TextEntry::start(DrawScene *page, const Style &style)
{
    notePaper();
    if (m_paper->isVisible())
        m_paper->hide();
    m_paper->setHtml(QString());
    // A null `m_edited` marks this as a new text rather than an edit.
    m_edited = nullptr;
    const QPoint cursor = QCursor::pos();
    // The paper's corner goes 55 px left of the pointer and 80 px above it. `commit` later puts a
    // new item at that corner plus (50,50), that is 5 px left of the pointer and 30 px above it.
    m_paper->move(cursor.x() - 55, cursor.y() - 80);
    open(page, style);
}

void TextEntry::edit(DrawScene *page, const Style &style)
{
    const QList<QGraphicsItem *> selected = page->selectedItems();
    auto *text = selected.isEmpty() ? nullptr : dynamic_cast<GraphicsSimpleTextItem *>(selected.first());
    if (!text)
        return;
    // The item stays hidden while it is edited. `commit` shows it again, whether the text is kept
    // or left empty.
    text->hide();
    m_edited = text;
    notePaper()->setHtml(QString());
    const QPoint corner = m_view->mapToGlobal(m_view->mapFromScene(text->pos()));
    m_paper->move(corner.x() - 50, corner.y() - 50);
    open(page, style);
    // The text is escaped and its line breaks become `<br>`, because it goes in as HTML: "a<b"
    // followed by a line break and "c" becomes "a&lt;b<br>c".
    m_paper->setHtml(text->text().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    m_paper->moveCursorToEnd();
}

void TextEntry::open(DrawScene *page, const Style &style)
{
    // A stale flag from an earlier text must not swallow the first right press on this one.
    m_endingPressDue = false;
    m_paper->setTextStyle(style.size, style.colour);
    m_paper->setFocus();
    m_paper->setStyleSheet(
        QStringLiteral("QTextEdit{font-size: %1px;color: %2;border:1px dashed gray;"
                       "background-color: rgba(100,100,150,30);}")
            .arg(style.size)
            .arg(style.sheetColour.name()));
    m_paper->activateEditor();
    m_paper->show();
    m_paper->raise();
    page->setTextInput(true);
    m_paper->activateWindow();

    // One commit handler at a time, bound to the page the text goes on;
    // should that page be freed meanwhile, the text has nowhere to go.
    disconnect(m_commit);
    const QPointer<DrawScene> target(page);
    m_commit = connect(m_paper, &NotePaper::sendTextContent, this, [this, target](int size, const QColor &colour) {
        commit(target, size, colour);
    });
}

void TextEntry::finish()
{
    // Does nothing unless the paper is shown.
    if (isOpen())
        m_paper->finishText();
}

void TextEntry::close(DrawScene *page)
{
    m_paper->setHtml(QString());
    m_paper->hide();
    if (page)
        page->setTextInput(false);
}

void TextEntry::commit(DrawScene *page, int size, const QColor &colour)
{
    // Disconnected first, so that a second `sendTextContent` cannot commit the same text twice.
    disconnect(m_commit);
    const QString text = m_paper->toPlainText();
    // `m_edited` is cleared before any return, so the next `start` or `edit` begins clean.
    GraphicsSimpleTextItem *edited = m_edited;
    m_edited = nullptr;
    // `page` is null when the QPointer saw the page freed. The text is then dropped and the paper
    // closed.
    if (text.isEmpty() || !page) {
        close(page);
        // An edit left empty changes nothing: the text comes back.
        if (edited)
            edited->show();
        return;
    }

    GraphicsSimpleTextItem *item = nullptr;
    if (edited) {
        item = edited->copyWithText(text, size, colour);
    } else {
        item = new GraphicsSimpleTextItem(text);
        item->setPenSize(size);
        item->setPen(QPen(colour, size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        item->setPenColor(colour);
        item->setTextColor(colour);
        item->setFont(GraphicsSimpleTextItem::textFont(size));
        // The reverse of `start`'s offset: the paper's corner plus (50,50), mapped from global to
        // scene coordinates.
        const QPoint corner = m_paper->pos() + QPoint(50, 50);
        item->setPos(m_view->mapToScene(m_view->mapFromGlobal(corner)));
    }

    page->clearSelection();
    if (edited) {
        // The edited text takes the old one's place in one undoable step.
        page->undoStack()->beginMacro(QStringLiteral("Edit text"));
        // The edited item is shown again and made the only selection just before
        // RemoveShapeCommand is pushed.
        edited->show();
        page->clearSelection();
        edited->setSelected(true);
        page->undoStack()->push(new RemoveShapeCommand(page, 1));
        page->addItem(item);
        page->undoStack()->push(new AddShapeCommand(item, page));
        page->undoStack()->endMacro();
    } else {
        page->addItem(item);
        page->undoStack()->push(new AddShapeCommand(item, page));
    }
    item->setSelected(true);
    m_current = item;

    close(page);
    // The page's current shape in its tools is reset once the text is placed.
    if (DrawToolRegistry *tools = page->tools())
        tools->setCurrentShapeId(0);
    page->update();
    emit committed(size, colour);
}

void TextEntry::followPointer()
{
    if (!isOpen())
        return;
    // Leaving the paper ends the text. If the paper is hidden afterwards, the right press that
    // ends it is now awaited.
    if (!m_paper->frameGeometry().contains(QCursor::pos())) {
        m_paper->finishText();
        m_endingPressDue = !m_paper->isVisible();
    }
    if (m_paper->isVisible()) {
        // Still inside the paper: the pointer's position is passed on as a click, to place the
        // text cursor.
        m_paper->clickAt(QCursor::pos());
        m_paper->activateEditor();
    }
}

bool TextEntry::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Any press on the viewport clears the flag. Only a right press is swallowed, and its
        // release is then swallowed too.
        if (watched == m_view->viewport() && m_endingPressDue) {
            m_endingPressDue = false;
            // The text is on the page already: the press goes no further.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
                m_swallowRelease = true;
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_view->viewport() && m_swallowRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            m_swallowRelease = false;
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Any key press on the view or the viewport means the awaited press is no longer the
        // ending one.
        m_endingPressDue = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
