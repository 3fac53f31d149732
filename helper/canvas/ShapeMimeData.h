#pragma once

#include <QList>
#include <QMimeData>

class QGraphicsItem;

// Copied shapes. The carrier keeps its own duplicates of the shapes it was
// made from, so they can be pasted any number of times, and deletes them
// when it goes.
//
// The carrier stays in this program; the system clipboard only gets a
// marker naming it. A clipboard manager that takes over the clipboard keeps
// the marker, so paste still finds the shapes, and anything copied since
// (an image, a text) replaces the marker, so it is never taken for shapes.
class ShapeMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit ShapeMimeData(const QList<QGraphicsItem*>& items);
    ~ShapeMimeData() override;

    QList<QGraphicsItem*> items() const { return m_items; }

    // The marker's MIME type on the system clipboard.
    static QString markerType();
    // Makes a carrier of duplicates of items, keeps it as the program's
    // copied shapes and puts its marker on the system clipboard.
    static void copyToClipboard(const QList<QGraphicsItem*>& items);
    // The carrier whose marker the system clipboard holds now, or null.
    static const ShapeMimeData* fromClipboard();
    // New duplicates of the carrier on the clipboard, for the caller to add
    // to a page; empty when the clipboard holds no shapes.
    static QList<QGraphicsItem*> pasteItems();

private:
    QList<QGraphicsItem*> m_items;
    QByteArray m_token;
};
