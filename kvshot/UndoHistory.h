#pragma once

#include "DrawItem.h"

#include <QList>
#include <QPixmap>

// One undo or redo entry: the working canvas and clones of all items.
struct CanvasState
{
    QPixmap canvas;
    DrawItemList items;
};

// The undo and redo lists of one drawing surface, newest last. Whole canvases
// are kept, so the lists are bounded by the memory their distinct pixmaps
// take; the oldest entries go first when a new one would pass the bound.
class UndoHistory
{
public:
    static constexpr qint64 defaultMaxBytes = 256LL * 1024 * 1024;

    explicit UndoHistory(qint64 maxBytes = defaultMaxBytes);

    // Records the state before an edit; a new edit forgets what was undone.
    void push(const CanvasState &before);
    // Swap `current` with the newest undo (redo) entry; false when there is none.
    bool undo(CanvasState &current);
    bool redo(CanvasState &current);
    void clear();

    int undoCount() const { return m_undo.size(); }
    int redoCount() const { return m_redo.size(); }
    qint64 bytes() const;
    qint64 maxBytes() const { return m_maxBytes; }

private:
    static bool step(QList<CanvasState> &from, QList<CanvasState> &to, CanvasState &current);
    void trim();

    qint64 m_maxBytes;
    QList<CanvasState> m_undo;
    QList<CanvasState> m_redo;
};
