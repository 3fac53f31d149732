#pragma once

#include <QGraphicsView>
#include <QScrollBar>
#include <QUndoStack>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsItem.h"
#include "PageView.h"
#include "commands.h"

// A shown view over one page, driven with mouse events that go through
// the window system layer (so buttons stay held during a drag). Points are
// given in page coordinates and mapped through the view's zoom.
class CanvasFixture
{
public:
    explicit CanvasFixture(double zoom = 1.0)
    {
        view.reset(new PageView);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setRenderHint(QPainter::Antialiasing);
        newPage();
        view->scale(zoom, zoom);
        view->move(40, 30);
        view->resize(900, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        showTopLeft();
    }
    ~CanvasFixture()
    {
        if (scene)
            view->setScene(nullptr);
        scene.reset();
        view.reset();
    }

    void newPage()
    {
        scene.reset(new DrawScene);
        scene->setTools(&tools);
        scene->setSceneRect(0, 0, 2000, 2000);
        PenState pen = tools.pen();
        pen.type = QStringLiteral("penPath");
        pen.color = QColor(200, 30, 40);
        pen.size = 4;
        pen.alpha = 255;
        pen.hollow = true;
        tools.setPen(pen);
        view->setScene(scene.get());
        showTopLeft();
    }
    // Turns the page's change reports into undo commands, as the window
    // does.
    void recordCommands()
    {
        DrawScene* s = scene.get();
        QObject::connect(s, &DrawScene::itemAdded, s,
                         [s](QGraphicsItem* item) { s->undoStack()->push(new AddShapeCommand(item, s)); });
        QObject::connect(s, &DrawScene::itemMoved, s, [s](QGraphicsItem* item, QPointF delta) {
            if (item)
                s->undoStack()->push(new MoveShapeCommand(item, delta));
            else
                s->undoStack()->push(new MoveShapeCommand(s, delta));
        });
        QObject::connect(s, &DrawScene::itemRotate, s, [s](QGraphicsItem* item, double old) {
            s->undoStack()->push(new RotateShapeCommand(item, old));
        });
        QObject::connect(s, &DrawScene::itemResize, s, [s](QGraphicsItem* item, int handle, QPointF scale) {
            s->undoStack()->push(new ResizeShapeCommand(item, handle, scale));
        });
        QObject::connect(s, &DrawScene::itemControl, s,
                         [s](QGraphicsItem* item, int handle, QPointF newPos, QPointF lastPos) {
                             s->undoStack()->push(new ControlShapeCommand(item, handle, newPos, lastPos));
                         });
        QObject::connect(s, &DrawScene::deleteItem, s,
                         [s]() { s->undoStack()->push(new RemoveShapeCommand(s, 1)); });
    }
    // Page position of the handle of item with the given direction.
    static QPointF handleAt(const QGraphicsItem* item, int direction)
    {
        for (QGraphicsItem* child : item->childItems()) {
            auto* handle = dynamic_cast<SizeHandleRect*>(child);
            if (handle && handle->dir() == direction)
                return handle->scenePos();
        }
        return QPointF();
    }

    // Page point (0, 0) at the viewport's top-left corner.
    void showTopLeft()
    {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    }

    QWindow* window() const { return view->window()->windowHandle(); }
    QPoint at(const QPointF& page) const
    {
        return view->viewport()->mapTo(view->window(), view->mapFromScene(page));
    }

    void press(const QPointF& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(window(), b, m, at(p));
    }
    void release(const QPointF& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(window(), b, m, at(p));
    }
    void move(const QPointF& p)
    {
        QTest::mouseMove(window(), at(p), -1);
    }
    void click(const QPointF& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        move(p);
        press(p, b, m);
        release(p, b, m);
    }
    void doubleClick(const QPointF& p)
    {
        QTest::mouseDClick(window(), Qt::LeftButton, {}, at(p));
    }
    // Hover at from, press, move in steps to to, release there.
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers m = {}, int steps = 8)
    {
        move(from);
        press(from, Qt::LeftButton, m);
        for (int i = 1; i <= steps; ++i)
            moveHeld(from + (to - from) * (double(i) / steps), m);
        release(to, Qt::LeftButton, m);
    }
    // A move with the left button held and the given modifiers.
    void moveHeld(const QPointF& p, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, m, at(p), -1);
    }

    // The page's shape items: top-level items other than plain rectangles.
    QList<QGraphicsItem*> shapes() const
    {
        QList<QGraphicsItem*> list;
        for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
            if (!item->parentItem() && item->type() > QGraphicsItem::UserType)
                list.append(item);
        }
        return list;
    }
    QList<QGraphicsItem*> plainItems() const
    {
        QList<QGraphicsItem*> list;
        for (QGraphicsItem* item : scene->items()) {
            if (!item->parentItem() && item->type() <= QGraphicsItem::UserType)
                list.append(item);
        }
        return list;
    }

    std::unique_ptr<PageView> view;
    // The tools the pages hand their mouse events to, as the window's.
    DrawToolRegistry tools;
    std::unique_ptr<DrawScene> scene;
};
