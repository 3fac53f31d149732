/*
 * Keeps undo and redo lists of CanvasState and bounds them by the pixel memory bytes() counts.
 * push(), undo() and redo() each end with trim(), which drops the oldest entries until the total
 * fits.
 */
#include "UndoHistory.h"

#include <QSet>

namespace {

qint64 pixmapBytes(const QPixmap &pixmap)
{
    // Depths under 8 count as one byte a pixel; a 1920 by 1080 pixmap of depth 32 counts 8,294,400
    // bytes.
    return qint64(pixmap.width()) * pixmap.height() * qMax(pixmap.depth(), 8) / 8;
}

} // namespace

UndoHistory::UndoHistory(qint64 maxBytes)
    : m_maxBytes(maxBytes)
{
}

void UndoHistory::push(const CanvasState &before)
{
    m_undo.append(before);
    m_redo.clear();
    trim();
}

bool UndoHistory::step(QList<CanvasState> &from, QList<CanvasState> &to, CanvasState &current)
{
    if (from.isEmpty())
        return false;
    // The current state goes onto the opposite list before the entry is taken, so undo followed by
    // redo returns to it; items go through cloneItems() both ways.
    to.append(CanvasState{current.canvas, cloneItems(current.items)});
    const CanvasState entry = from.takeLast();
    current.canvas = entry.canvas;
    current.items = cloneItems(entry.items);
    return true;
}

bool UndoHistory::undo(CanvasState &current)
{
    const bool done = step(m_undo, m_redo, current);
    // Undo can raise the total, since the current canvas joins the redo list, so it trims too.
    trim();
    return done;
}

bool UndoHistory::redo(CanvasState &current)
{
    const bool done = step(m_redo, m_undo, current);
    trim();
    return done;
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

// Entries that did not touch the canvas share its pixel data; each distinct
// picture is counted once.
qint64 UndoHistory::bytes() const
{
    QSet<qint64> seen;
    qint64 total = 0;
    for (const QList<CanvasState> *list : {&m_undo, &m_redo}) {
        for (const CanvasState &state : *list) {
            if (state.canvas.isNull() || seen.contains(state.canvas.cacheKey()))
                continue;
            seen.insert(state.canvas.cacheKey());
            total += pixmapBytes(state.canvas);
        }
    }
    return total;
}

void UndoHistory::trim()
{
    while (bytes() > m_maxBytes) {
        // The oldest undo entries go first; redo entries go only once the undo list is empty.
        if (!m_undo.isEmpty())
            m_undo.removeFirst();
        else if (!m_redo.isEmpty())
            m_redo.removeFirst();
        else
            break;
    }
}
