#pragma once

#include <QPixmap>

#include "GraphicsItem.h"

// A picture on a page. Resizing changes the displayed rect; the stored
// picture keeps its pixels and is scaled when painted.
class GraphicsPixmapItem : public GraphicsItem
{
    Q_OBJECT
public:
    enum { Type = UserType + 16 };

    explicit GraphicsPixmapItem(const QPixmap& pixmap, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QString displayName() const override;
    QRectF rect() const override { return m_localRect; }
    void stretch(int handle, double sx, double sy, const QPointF& origin) override;
    void control(int handle, const QPointF& point) override;
    // Ends a resize: the displayed rect becomes the start of the next one.
    void updateCoordinate() override;
    QGraphicsItem* duplicate() const override;
    bool readXml(QXmlStreamReader* reader) override;
    bool writeXml(QXmlStreamWriter* writer) override;
    void setGeometryState(const QVariant& state) override;

    // The picture as shown, and round it the selection frame.
    QRectF boundingRect() const override;
    QRectF frameRect() const override;
    void updatehandles() override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QPixmap pixmap() const { return m_pixmap; }
    double pictureWidth() const { return m_pictureWidth; }
    double pictureHeight() const { return m_pictureHeight; }
    QString source() const { return m_source; }
    void setSource(const QString& path) { m_source = path; }

    // How the document's picture came: shown, from a file that was not
    // found, too large to show, or not a picture. A picture not shown keeps
    // its file name, place and size, so it comes back with its file.
    enum class FileState { Shown, Missing, TooLarge, Unreadable };
    FileState fileState() const { return m_fileState; }

private:
    QPixmap m_pixmap;
    double m_pictureWidth = 0;
    double m_pictureHeight = 0;
    QString m_source;
    QRectF m_startingRect;
    FileState m_fileState = FileState::Shown;
};
