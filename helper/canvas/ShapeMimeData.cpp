/*
 * Keeps copied shapes in one program-wide carrier and puts only a marker on the system clipboard:
 * the process id and the carrier's random token. copyToClipboard replaces the held carrier, whose
 * destructor deletes its duplicates. fromClipboard returns the carrier only while the clipboard's
 * marker still matches both parts. pasteItems duplicates the carrier's items again, so the carrier
 * keeps its own copies for later pastes.
 */
#include "ShapeMimeData.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QUuid>

#include <memory>

#include "ShapeState.h"

namespace {
// The one carrier of copied shapes; freed when the application goes.
std::unique_ptr<ShapeMimeData>& heldCarrier()
{
    // Replaced on each copy; resetting it deletes the previous carrier together with its
    // duplicates.
    static std::unique_ptr<ShapeMimeData> carrier;
    static bool cleanup = false;
    // The flag registers the post routine once. The routine runs when the application object is
    // destroyed, so the carrier and its items go before static destruction.
    if (!cleanup) {
        cleanup = true;
        qAddPostRoutine([] { heldCarrier().reset(); });
    }
    return carrier;
}
}

ShapeMimeData::ShapeMimeData(const QList<QGraphicsItem*>& items)
    : m_token(QUuid::createUuid().toByteArray())
{
    for (QGraphicsItem* item : items) {
        // Items that are no shape give no duplicate and are left out.
        if (QGraphicsItem* copy = shapeDuplicate(item))
            m_items.append(copy);
    }
}

ShapeMimeData::~ShapeMimeData()
{
    qDeleteAll(m_items);
}

QString ShapeMimeData::markerType()
{
    return QStringLiteral("application/x-lumo-helper-shapes");
}

void ShapeMimeData::copyToClipboard(const QList<QGraphicsItem*>& items)
{
    std::unique_ptr<ShapeMimeData>& held = heldCarrier();
    held.reset(new ShapeMimeData(items));
    auto* marker = new QMimeData;
    // A marker from another running copy of the program carries another process id. A marker from
    // an older carrier of this process carries another token. Neither matches in fromClipboard.
    marker->setData(markerType(), QByteArray::number(QCoreApplication::applicationPid()) + ' ' + held->m_token);
    QGuiApplication::clipboard()->setMimeData(marker);
}

const ShapeMimeData* ShapeMimeData::fromClipboard()
{
    const ShapeMimeData* held = heldCarrier().get();
    if (!held)
        return nullptr;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(markerType()))
        return nullptr;
    const QByteArray marker = data->data(markerType());
    if (marker != QByteArray::number(QCoreApplication::applicationPid()) + ' ' + held->m_token)
        return nullptr;
    return held;
}

QList<QGraphicsItem*> ShapeMimeData::pasteItems()
{
    QList<QGraphicsItem*> list;
    if (const ShapeMimeData* carrier = fromClipboard()) {
        for (QGraphicsItem* item : carrier->items()) {
            if (QGraphicsItem* copy = shapeDuplicate(item))
                list.append(copy);
        }
    }
    return list;
}
