// Text input through the note paper: starting, committing and editing texts.
#include "Helper.h"

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsSimpleTextItem.h"
#include "NotePaper.h"
#include "commands.h"

#include <QCursor>
#include <QGraphicsView>
#include <QUndoStack>

// Clears the paper and forgets any edited item, so the commit makes a new text item. The size is
// at least 20, so an itemAttrSize of 12 gives 20.
void Helper::startText(DrawScene *page)
{
    if (m_notePaper->isVisible())
        m_notePaper->hide();
    m_notePaper->setHtml(QString());
    m_editedText = nullptr;
    const QPoint cursor = QCursor::pos();
    // The paper's corner goes 55 px left of the cursor and 80 px above it.
    m_notePaper->move(cursor.x() - 55, cursor.y() - 80);
    showNotePaper(page, qMax(20, itemAttrSize));
}

void Helper::editText(DrawScene *page)
{
    const QList<QGraphicsItem *> selected = page->selectedItems();
    // Only the first selected item is edited, and only if it is a text item; otherwise nothing
    // happens.
    auto *text = selected.isEmpty() ? nullptr : dynamic_cast<GraphicsSimpleTextItem *>(selected.first());
    if (!text)
        return;
    // The item stays on the page, hidden, until the commit replaces it.
    text->hide();
    m_editedText = text;
    m_notePaper->setHtml(QString());
    // The item's scene position is mapped to the screen. The paper then goes 50 px up and left of
    // it, matching the (50, 50) that a new text's commit adds back.
    const QPoint corner = view->mapToGlobal(view->mapFromScene(text->pos()));
    m_notePaper->move(corner.x() - 50, corner.y() - 50);
    showNotePaper(page, itemAttrSize);
    // The plain text is escaped so that characters such as < are not read as markup, and its line
    // ends become <br> so they survive.
    m_notePaper->setHtml(text->text().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    m_notePaper->moveCursorToEnd();
}

void Helper::showNotePaper(DrawScene *page, int size)
{
    // The paper's text colour takes the pen's alpha. isTextInput stays true on the page until
    // commitText resets it.
    QColor colour = itemAttrColor;
    colour.setAlpha(m_pen.alpha);
    m_notePaper->setTextStyle(size, colour);
    m_notePaper->setFocus();
    m_notePaper->setStyleSheet(
        QStringLiteral("QTextEdit{font-size: %1px;color: %2;font:bold;border:1px dashed gray;"
                       "background-color: rgba(100,100,150,30);}")
            .arg(size)
            .arg(m_pen.color.name()));
    m_notePaper->activateEditor();
    m_notePaper->show();
    m_notePaper->raise();
    page->isTextInput = true;
    m_notePaper->activateWindow();

    // One commit handler at a time, bound to the page the text goes on;
    // should that page be freed meanwhile, the text has nowhere to go.
    disconnect(m_textConnection);
    const QPointer<DrawScene> target(page);
    m_textConnection = connect(m_notePaper, &NotePaper::sendTextContent, this,
                               [this, target](int textSize, const QColor &textColour) {
                                   commitText(target, textSize, textColour);
                               });
}

void Helper::endTextEntry()
{
    if (m_notePaper && m_notePaper->isVisible())
        m_notePaper->finishText();
}

void Helper::commitText(DrawScene *page, int size, const QColor &colour)
{
    // Disconnecting first means one entry commits at most once.
    disconnect(m_textConnection);
    const QString text = m_notePaper->toPlainText();
    GraphicsSimpleTextItem *edited = m_editedText;
    m_editedText = nullptr;
    if (text.isEmpty() || !page) {
        m_notePaper->setHtml(QString());
        m_notePaper->hide();
        if (page)
            page->isTextInput = false;
        // An edit left empty changes nothing: the text comes back.
        if (edited)
            edited->show();
        return;
    }
    // The size and colour chosen here become the defaults for the next text.
    itemAttrColor = colour;
    itemAttrSize = size;

    GraphicsSimpleTextItem *item = nullptr;
    if (edited) {
        // An edit copies the old item with the new text, size and colour. A new item gets its pen,
        // colours and font from the size. It is placed at the paper's corner plus (50, 50), mapped
        // back to the scene.
        item = edited->copyWithText(text, size, colour);
    } else {
        item = new GraphicsSimpleTextItem(text);
        item->setPenSize(size);
        QPen pen(colour, size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        item->setPen(pen);
        item->setPenColor(colour);
        item->setTextColor(colour);
        item->setFont(GraphicsSimpleTextItem::textFont(size));
        const QPoint corner = m_notePaper->pos() + QPoint(50, 50);
        item->setPos(view->mapToScene(view->mapFromGlobal(corner)));
    }

    page->clearSelection();
    if (edited) {
        // The edited text takes the old one's place in one undoable step.
        page->undoStack->beginMacro(QStringLiteral("Edit text"));
        // The old item is shown again and made the only selected item just before the remove
        // command is pushed; the new item is added after it, inside the same macro.
        edited->show();
        page->clearSelection();
        edited->setSelected(true);
        page->undoStack->push(new RemoveShapeCommand(page, 1));
        page->addItem(item);
        page->undoStack->push(new AddShapeCommand(item, page));
        page->undoStack->endMacro();
    } else {
        page->addItem(item);
        page->undoStack->push(new AddShapeCommand(item, page));
    }
    item->setSelected(true);
    currentTextItem = item;

    m_notePaper->setHtml(QString());
    m_notePaper->hide();
    page->isTextInput = false;
    // The current shape id goes back to 0 once the text is placed.
    drawTools().currentShapeId = 0;
    page->update();
}

void Helper::notePaperCheck()
{
    if (!m_notePaper->isVisible())
        return;
    // A cursor outside the paper's frame ends the entry.
    if (!m_notePaper->frameGeometry().contains(QCursor::pos()))
        m_notePaper->finishText();
    // If the paper is still shown, the click is passed to it at the cursor and its editor is made
    // active again.
    if (m_notePaper->isVisible()) {
        m_notePaper->clickAt(QCursor::pos());
        m_notePaper->activateEditor();
    }
}
