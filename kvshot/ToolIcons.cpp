/*
 * Draws every icon with QPainter on a 24 by 24 grid. toolIcon() renders the same drawing at scale
 * 1 and 2 into transparent pixmaps. drawIcon() picks the shapes by name and falls back to the logo
 * for any name it does not know. drawArrowHead() adds arrow tips to several icons.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Dark grey for outlines and blue for filled accents, shared by all icons.
const QColor ink(60, 60, 60);
const QColor accent(0, 120, 215);

// Draws two 7-pixel barbs from `tip`, each 30 degrees off the line back toward `from`. For tip
// (12,3) and from (12,12) the shaft points straight down, so the barbs run down-left and
// down-right from the top point.
void drawArrowHead(QPainter &p, QPointF tip, QPointF from)
{
    QLineF shaft(tip, from);
    QLineF a = shaft;
    a.setLength(7);
    a.setAngle(shaft.angle() + 30);
    QLineF b = shaft;
    b.setLength(7);
    b.setAngle(shaft.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
}

void drawIcon(QPainter &p, const QString &name)
{
    // Every branch starts from a 2-pixel round-capped outline with no fill; branches that fill or
    // write text change the pen, brush or font themselves.
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("move")) {
        p.drawLine(12, 3, 12, 21);
        p.drawLine(3, 12, 21, 12);
        drawArrowHead(p, {12, 3}, {12, 12});
        drawArrowHead(p, {12, 21}, {12, 12});
        drawArrowHead(p, {3, 12}, {12, 12});
        drawArrowHead(p, {21, 12}, {12, 12});
    } else if (name == QLatin1String("pen")) {
        p.drawLine(5, 19, 18, 6);
        p.drawLine(16, 4, 20, 8);
        p.drawLine(4, 20, 6, 18);
    } else if (name == QLatin1String("rect")) {
        p.drawRect(4, 6, 16, 12);
    } else if (name == QLatin1String("ellipse")) {
        p.drawEllipse(3, 5, 18, 14);
    } else if (name == QLatin1String("arrow")) {
        p.drawLine(5, 19, 19, 5);
        drawArrowHead(p, {19, 5}, {5, 19});
    } else if (name == QLatin1String("label")) {
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 3, 18, 18);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("1"));
    } else if (name == QLatin1String("mosaic")) {
        p.setPen(Qt::NoPen);
        // A 3 by 3 checkerboard of 6-pixel cells covering (3,3) to (21,21): cells where x + y is
        // odd are light grey, the rest ink.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                p.setBrush((x + y) % 2 ? QColor(200, 200, 200) : ink);
                p.drawRect(3 + x * 6, 3 + y * 6, 6, 6);
            }
    } else if (name == QLatin1String("eraser")) {
        // The eraser is drawn around the icon's centre and then turned 45 degrees, so its
        // rectangle is given about the origin.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRect(-8, -4, 16, 8);
        p.drawLine(-2, -4, -2, 4);
    } else if (name == QLatin1String("text")) {
        p.drawLine(5, 5, 19, 5);
        p.drawLine(12, 5, 12, 20);
    } else if (name == QLatin1String("palette")) {
        p.drawEllipse(3, 3, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(7, 7, 4, 4);
        p.setBrush(Qt::green);
        p.drawEllipse(13, 7, 4, 4);
        p.setBrush(Qt::blue);
        p.drawEllipse(10, 13, 4, 4);
    } else if (name == QLatin1String("undo") || name == QLatin1String("redo")) {
        // Redo mirrors the undo curve across the vertical middle: translate then scale(-1, 1) maps
        // x to 24 - x.
        if (name == QLatin1String("redo")) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath path(QPointF(6, 10));
        path.cubicTo(10, 3, 21, 5, 19, 14);
        path.cubicTo(18, 18, 14, 20, 10, 19);
        p.drawPath(path);
        drawArrowHead(p, {6, 10}, {12, 6});
    } else if (name == QLatin1String("nail")) {
        p.drawLine(12, 14, 12, 21);
        p.setBrush(QColor(220, 60, 60));
        p.drawRect(8, 3, 8, 8);
        p.drawLine(5, 13, 19, 13);
    } else if (name == QLatin1String("ocr")) {
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawRect(2, 5, 20, 14);
        p.drawText(QRect(2, 5, 20, 14), Qt::AlignCenter, QStringLiteral("OCR"));
    } else if (name == QLatin1String("longshot")) {
        p.drawRect(7, 2, 10, 20);
        p.drawLine(12, 7, 12, 17);
        drawArrowHead(p, {12, 17}, {12, 7});
    } else if (name == QLatin1String("save")) {
        p.drawRect(4, 4, 16, 16);
        p.drawRect(8, 4, 8, 5);
        p.drawRect(7, 13, 10, 7);
    } else if (name == QLatin1String("copy")) {
        p.drawRect(8, 8, 12, 12);
        p.drawLine(4, 16, 4, 4);
        p.drawLine(4, 4, 16, 4);
    } else if (name == QLatin1String("setting")) {
        p.drawEllipse(8, 8, 8, 8);
        // Eight teeth 45 degrees apart. Each spoke runs 9 pixels from the centre, and only its
        // outer part from 0.65 of its length, about 5.9 pixels, is drawn, so the teeth stand clear
        // of the 4-pixel-radius hub.
        for (int i = 0; i < 8; ++i) {
            QLineF spoke(12, 12, 12, 3);
            spoke.setAngle(90 + i * 45);
            spoke.setLength(9);
            p.drawLine(QLineF(spoke.pointAt(0.65), spoke.p2()));
        }
    } else if (name == QLatin1String("close") || name == QLatin1String("exit")) {
        p.setPen(QPen(QColor(200, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
    } else if (name == QLatin1String("hide")) {
        p.drawEllipse(3, 7, 18, 10);
        p.drawLine(4, 20, 20, 4);
    } else if (name == QLatin1String("freeShot")) {
        p.setPen(QPen(accent, 2, Qt::DashLine));
        p.drawPolygon(QPolygon({QPoint(4, 8), QPoint(12, 3), QPoint(20, 9), QPoint(17, 20),
                                QPoint(6, 18)}));
    } else { // logo
        p.setBrush(accent);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("截"));
    }
}

} // namespace

QIcon toolIcon(const QString &name)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        // At scale 2 the pixmap is 48 by 48. Scaling the painter lets drawIcon() keep its 24-unit
        // coordinates, and the icon holds both sizes for normal and high-density screens.
        QPixmap pixmap(24 * scale, 24 * scale);
        // A new QPixmap's contents are undefined, so it is filled with transparency first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        drawIcon(painter, name);
        // The painter must end before the pixmap is added, so the icon holds the finished drawing.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
