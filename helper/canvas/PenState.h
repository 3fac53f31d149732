#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

// The pen new shapes are drawn with, as one value: what the pickers choose
// and the drawing tools' owner (DrawToolRegistry) holds; the pages and the
// menus read it there.
struct PenState
{
    // The pen-type name ("penPath", "ellipse", "dashline", ...).
    QString type = QStringLiteral("penPath");
    // The shape id of the tool the pen type draws with (19: pen path).
    int shapeId = 19;
    QColor color = Qt::red;
    int size = 5;
    int alpha = 255;
    bool hollow = true;
    // Strokes and outlines are dotted.
    bool dashed = false;

    bool operator==(const PenState &other) const
    {
        return type == other.type && shapeId == other.shapeId && color == other.color && size == other.size
               && alpha == other.alpha && hollow == other.hollow && dashed == other.dashed;
    }
    bool operator!=(const PenState &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(PenState)
