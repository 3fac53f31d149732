#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include "InputShape.h"
#include "WindowManager.h"
#include "XDoTool.h"

#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <memory>

// A window that counts the presses it gets.
class CountingWindow : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

class TestInputShape : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowManager> m_wm;

    // The window manager's frame around a window, or None while unmanaged.
    static Window frameOf(QWidget *w)
    {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(QX11Info::display(), Window(w->winId()), &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        return parent == root ? None : parent;
    }

    // Whether the frame's input region is empty, as the window manager
    // copies it from the window some time after the change.
    static bool frameTakesNoInput(QWidget *w)
    {
        const Window frame = frameOf(w);
        if (frame == None)
            return false;
        int count = 0;
        int ordering = 0;
        XRectangle *rects = XShapeGetRectangles(QX11Info::display(), frame, ShapeInput, &count, &ordering);
        if (rects)
            XFree(rects);
        return count == 0;
    }

private slots:
    void clicksFallThroughWhileOn_data()
    {
        QTest::addColumn<QString>("steps"); // 1 = on, 0 = off, before the click
        QTest::addColumn<bool>("belowGetsIt");
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("never set") << "" << false << false;
        QTest::newRow("on") << "1" << true << false;
        QTest::newRow("on twice") << "11" << true << false;
        QTest::newRow("on, then off") << "10" << false << false;
        QTest::newRow("off without on") << "0" << false << false;
        QTest::newRow("off, on, off, on") << "0101" << true << false;
        // A window manager puts a frame around the window.
        QTest::newRow("on, window manager") << "1" << true << true;
        QTest::newRow("on, then off, window manager") << "10" << false << true;
    }

    void clicksFallThroughWhileOn()
    {
        QFETCH(QString, steps);
        QFETCH(bool, belowGetsIt);
        QFETCH(bool, windowManager);

        if (windowManager && !m_wm) {
            // Started once and kept for the remaining rows, which come last.
            m_wm = std::make_unique<WindowManager>();
            QVERIFY(m_wm->start());
        }
        QCOMPARE(bool(m_wm), windowManager);

        CountingWindow below;
        below.setGeometry(100, 100, 400, 300);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below, 20000));
        // A frameless, translucent window over it, as the drawing layer is.
        CountingWindow above;
        above.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        above.setAttribute(Qt::WA_TranslucentBackground);
        above.setGeometry(50, 50, 600, 500);
        above.show();
        QVERIFY(QTest::qWaitForWindowExposed(&above, 20000));

        if (windowManager)
            QTRY_VERIFY(frameOf(&below) != None && frameOf(&above) != None);
        for (const QChar step : steps)
            InputShape::setTransparentForInput(&above, step == QLatin1Char('1'));
        if (windowManager)
            QTRY_COMPARE(frameTakesNoInput(&above), belowGetsIt);
        QVERIFY(XDoTool::clickAt({300, 250}));

        CountingWindow &taker = belowGetsIt ? below : above;
        QTRY_COMPARE(taker.presses, 1);
        QCOMPARE(below.presses + above.presses, 1);
    }

    void cleanupTestCase()
    {
        m_wm.reset();
    }
};

QTEST_MAIN(TestInputShape)

#include "tst_inputshape.moc"
