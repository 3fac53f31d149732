/*
 * Holds one drawing session over a picture: the untouched picture, the committed canvas, a working
 * copy a gesture draws on, the items above them, the tools and an undo history. A press snapshots
 * canvas and items into a pending state. The tool then runs press, move and release against a
 * ToolContext that points at these members. finish() appends any item and pushes the pending
 * state, so each gesture or text commit becomes one undo step. Undo and redo swap whole states,
 * and changed() tells the host what to repaint.
 */
#include "AnnotationLayer.h"

#include "tools/TextTool.h"
#include "tools/ToolKinds.h"

#include <QEvent>
#include <QPainter>
#include <QTextEdit>
#include <QTimer>

AnnotationLayer::AnnotationLayer(AnnotationTool::Surface surface, QWidget *host)
    : QObject(host)
    , m_host(host)
{
    // One tool is made per row of ToolKinds::all(), keyed by its id; a repeated id replaces the
    // earlier tool.
    for (const ToolKinds::Row &row : ToolKinds::all())
        m_tools[row.id] = row.make(surface);

    m_editor = new QTextEdit(host);
    m_editor->setObjectName(QStringLiteral("textEditor"));
    m_editor->hide();
    m_editor->setAcceptRichText(false);
    // The editor grows with its lines instead of wrapping them, so the text
    // keeps the line breaks it will be drawn with.
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setStyleSheet(
        QStringLiteral("QTextEdit { background: rgba(0,0,0,0); border: 1px dashed white; }"));
    m_editor->installEventFilter(this);
    // Resizes the editor to its document plus a 10 px margin, never below 100 × 40, so typed text
    // stays visible without scroll bars.
    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        const QSizeF size = m_editor->document()->size();
        m_editor->resize(qMax(100, int(size.width()) + 10), qMax(40, int(size.height()) + 10));
    });
    // Gives the editor's text the default red, which it receives only through setColor().
    setColor(m_color);
}

AnnotationLayer::~AnnotationLayer() = default;

AnnotationTool *AnnotationLayer::tool(int id) const
{
    const auto found = m_tools.find(id);
    return found != m_tools.end() ? found->second.get() : nullptr;
}

void AnnotationLayer::setPicture(const QPixmap &clean)
{
    // All three pixmaps share the picture; QPixmap is implicitly shared, so drawing on one later
    // detaches it.
    m_clean = m_canvas = m_working = clean;
    m_drawing = false;
    resetHistory();
}

void AnnotationLayer::releasePicture()
{
    m_clean = m_canvas = m_working = QPixmap();
    m_pending = CanvasState();
    m_drawing = false;
    m_history.clear();
}

const QPixmap &AnnotationLayer::shownCanvas() const
{
    const AnnotationTool *current = tool(m_toolId);
    // The working copy is shown only while a gesture runs with a tool that burns into it;
    // otherwise the committed canvas is shown.
    return m_drawing && current && current->showsCanvasChanges() ? m_working : m_canvas;
}

void AnnotationLayer::chooseTool(int id)
{
    // Switching tools first turns any open text into an item, so it is not lost with the old tool.
    commitText();
    m_toolId = id;
    if (AnnotationTool *chosen = tool(id))
        chosen->activate();
}

void AnnotationLayer::setColor(const QColor &color)
{
    m_color = color;
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, color);
    m_editor->setPalette(palette);
}

ToolContext AnnotationLayer::context()
{
    ToolContext c;
    // The tool draws on m_working while m_canvas still holds the state before the gesture, and
    // clean gives it the untouched picture.
    c.canvas = &m_working;
    c.before = &m_canvas;
    c.clean = &m_clean;
    c.items = &m_items;
    c.color = m_color;
    c.width = m_width;
    c.region = m_region;
    c.editor = m_editor;
    return c;
}

void AnnotationLayer::snapshot()
{
    // Items are cloned so that a tool changing an item in place does not also change the saved
    // state.
    m_pending = CanvasState{m_canvas, cloneItems(m_items)};
}

void AnnotationLayer::pushUndo()
{
    m_history.push(m_pending);
    m_pending = CanvasState();
}

bool AnnotationLayer::press(const ToolEvent &event)
{
    AnnotationTool *current = tool(m_toolId);
    if (!current)
        return false;
    // The snapshot is taken before the tool runs, and the working copy starts from the committed
    // canvas, so a gesture always begins from the last finished state.
    snapshot();
    m_working = m_canvas;
    ToolContext c = context();
    const AnnotationTool::Step step = current->press(event, c);
    // This is emitted even for an ignored press; a null dirty area makes the host repaint
    // everything.
    emit changed(current->takeDirty());
    switch (step.state) {
    case AnnotationTool::Step::Dragging:
        m_drawing = true;
        return true;
    case AnnotationTool::Step::Done:
        finish(step.item);
        return true;
    case AnnotationTool::Step::Ignored:
        break;
    }
    // An ignored press drops its snapshot, so no empty undo step is pushed.
    m_pending = CanvasState();
    return false;
}

void AnnotationLayer::move(const ToolEvent &event)
{
    if (!m_drawing)
        return;
    AnnotationTool *current = tool(m_toolId);
    ToolContext c = context();
    current->move(event, c);
    const QRect dirty = current->takeDirty();
    // Unlike a press, a move with nothing dirty causes no repaint.
    if (!dirty.isNull())
        emit changed(dirty);
}

void AnnotationLayer::release(const ToolEvent &event)
{
    if (!m_drawing)
        return;
    m_drawing = false;
    AnnotationTool *current = tool(m_toolId);
    ToolContext c = context();
    const QSharedPointer<DrawItem> item = current->release(event, c);
    emit changed(current->takeDirty());
    // An item stands for the gesture; without one, what it burnt in stays.
    if (!item)
        m_canvas = m_working;
    // Either way, the working copy is realigned with the canvas for the next gesture.
    m_working = m_canvas;
    finish(item);
}

void AnnotationLayer::finish(const QSharedPointer<DrawItem> &item)
{
    if (item) {
        m_items.append(item);
        emit changed(QRect());
    }
    // The pending snapshot is pushed even without an item, so a burnt-in gesture can be undone
    // too.
    pushUndo();
}

void AnnotationLayer::commitText()
{
    if (m_editor->isHidden())
        return;
    // The snapshot is taken only once an item exists, but before it is appended, so undo removes
    // just the text. An empty commit adds no undo step but still repaints everything.
    const QSharedPointer<DrawItem> item = TextTool::commit(context());
    if (item) {
        snapshot();
        m_items.append(item);
        pushUndo();
    }
    emit changed(QRect());
}

bool AnnotationLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, &AnnotationLayer::commitText);
    return QObject::eventFilter(watched, event);
}

void AnnotationLayer::undo()
{
    // The present state goes into the history, which returns the state to restore in the same
    // variable.
    CanvasState current{m_canvas, m_items};
    if (m_history.undo(current)) {
        m_canvas = m_working = current.canvas;
        m_items = current.items;
        emit changed(QRect());
    }
}

void AnnotationLayer::redo()
{
    CanvasState current{m_canvas, m_items};
    if (m_history.redo(current)) {
        m_canvas = m_working = current.canvas;
        m_items = current.items;
        emit changed(QRect());
    }
}

void AnnotationLayer::clearAll(bool restoreCanvas)
{
    // Clearing is itself undoable, because the snapshot holds the items and canvas as they were.
    snapshot();
    m_items.clear();
    if (restoreCanvas)
        m_canvas = m_working = m_clean;
    pushUndo();
    emit changed(QRect());
}

void AnnotationLayer::resetHistory()
{
    m_history.clear();
    m_items.clear();
}

void AnnotationLayer::paintItems(QPainter *painter) const
{
    for (const auto &item : m_items)
        item->paint(painter);
}

void AnnotationLayer::paintPreview(QPainter *painter) const
{
    if (!m_drawing)
        return;
    // A preview draws with the pen; it changes nothing.
    ToolContext c;
    // Only the pen settings are filled in; the canvas, items and editor stay unset in this
    // context.
    c.color = m_color;
    c.width = m_width;
    c.region = m_region;
    tool(m_toolId)->paintPreview(painter, c);
}
