// Mouse mode without a compositor, on pages whose drawings break up into a
// huge number of pieces: the window is cut to exactly the drawn pixels,
// clicks reach the program below, and helper's X connection sees no error.
// Run on the bare X server and under openbox.
#include <QtTest>

#include <QApplication>
#include <QGraphicsView>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QX11Info>

#include <xcb/xcb.h>

#include <random>

#include "BoxKit.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "GraphicsPenPath.h"
#include "GraphicsSimpleTextItem.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "PageKit.h"
#include "ScreenPixels.h"
#include "TestVariant.h"
#include "XMenu.h"
#include "DesktopSession.h"
#include "XDoTool.h"

using PageKit::shapeCount;

namespace {

const QColor kDrawingDesktop(0, 160, 0);
const QColor kMouseDesktop(0, 0, 200);

bool nearly(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

// What the X connection reported: errors and a broken connection are
// printed by the platform plugin.
QStringList xProblems;
int sentinelsSeen = 0;
quint32 sentinelWindow = 0;
QtMessageHandler previousHandler = nullptr;

void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (sentinelWindow && message.contains(QLatin1String("XCB error"))
        && message.contains(QStringLiteral("resource id: %1,").arg(sentinelWindow))) {
        ++sentinelsSeen;
        return;
    }
    if (message.contains(QLatin1String("XCB error")) || message.contains(QLatin1String("X11 connection broke")))
        xProblems << message;
    previousHandler(type, context, message);
}

void addStroke(DrawScene *page, const QVector<QPointF> &points, const QPen &pen)
{
    auto *stroke = new GraphicsPenPath;
    stroke->setFreeHand(true);
    stroke->setPenSize(int(pen.widthF()));
    stroke->setPenColor(pen.color());
    stroke->setPen(pen);
    stroke->setAlpha(255);
    page->addItem(stroke);
    stroke->setPos(points.first());
    for (const QPointF &p : points)
        stroke->addPoint(p);
    stroke->endPoint();
    stroke->updateCoordinate();
}

// Pages that used to cut the window into tens of thousands of rectangles.
void fillPage(DrawScene *page, const QString &kind, const QSize &screen)
{
    std::mt19937 random(7);
    if (kind == QLatin1String("grid")) {
        page->setShowGrid(true);
        page->update();
    } else if (kind == QLatin1String("dotted strokes")) {
        std::uniform_real_distribution<double> x(20, screen.width() - 20), y(20, screen.height() - 20);
        for (int s = 0; s < 2000; ++s) {
            const QPointF from(x(random), y(random));
            const QPointF to = from + QPointF(80, 25);
            addStroke(page, {from, (from + to) / 2, to},
                      QPen(QColor(200, 30, 30), 3, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin));
        }
    } else if (kind == QLatin1String("spray of points")) {
        std::uniform_real_distribution<double> jitter(-2, 2);
        for (int y = 6; y < screen.height() - 6; y += 9) {
            for (int x = 6; x < screen.width() - 6; x += 9) {
                const QPointF at(x + jitter(random), y + jitter(random));
                addStroke(page, {at, at + QPointF(0.5, 0.5)},
                          QPen(QColor(30, 120, 30), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
        }
    } else if (kind == QLatin1String("page of text")) {
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789 ");
        for (int row = 0; row * 34 + 40 < screen.height(); ++row) {
            auto *text = new GraphicsSimpleTextItem(line + line + line);
            text->setPenSize(20);
            text->setPenColor(Qt::black);
            text->setAlpha(255);
            text->setFontSize();
            text->setTextColor(Qt::black);
            page->addItem(text);
            text->setPos(10, 10 + row * 34);
            text->updateTextSize();
        }
    }
}

} // namespace

class TestMouseShape : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Helper> w;

    // The page as the window paints it in mouse mode, in device pixels.
    QImage pagePicture() const
    {
        QImage drawn(w->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        QWidget *view = w->view();
        view->render(&painter, view->mapTo(w.get(), QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
        return drawn;
    }

    // Places covered by helper's other windows (the menu bar), left out.
    QRegion otherWindows() const
    {
        QRegion covered;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top != w.get() && top != desktop.get())
                covered += top->frameGeometry().adjusted(-2, -2, 2, 2);
        }
        return covered;
    }

    // Where the screen differs from the page shown over the live desktop:
    // opaque drawn pixels show as drawn, partly transparent ones are not
    // the desktop, and everywhere else the desktop shows.
    static int wrongPixels(const QImage &page, const QRegion &leftOut, QString *first)
    {
        const QImage screen = Screen::grab();
        if (screen.size() != page.size()) {
            *first = QStringLiteral("screen %1x%2, page %3x%4")
                         .arg(screen.width()).arg(screen.height()).arg(page.width()).arg(page.height());
            return -1;
        }
        int wrong = 0;
        const QRgb desktopColour = kMouseDesktop.rgb();
        for (int y = 0; y < page.height(); ++y) {
            const auto *drawn = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            const auto *shown = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                const int alpha = qAlpha(drawn[x]);
                const bool right = alpha == 0     ? nearly(shown[x], desktopColour)
                                   : alpha == 255 ? nearly(shown[x], drawn[x])
                                                  : !nearly(shown[x], desktopColour);
                if (!right && !leftOut.contains(QPoint(x, y))) {
                    if (!wrong++)
                        *first = QStringLiteral("(%1,%2) drawn %3 alpha %4, shown %5")
                                     .arg(x).arg(y).arg(QColor(drawn[x]).name()).arg(alpha).arg(QColor(shown[x]).name());
                }
            }
        }
        return wrong;
    }

    // A place whose neighbours are all as asked: empty, or drawn.
    static QPoint placeWhere(const QImage &page, const QRegion &leftOut, bool drawn)
    {
        for (int y = page.height() / 3; y < page.height() - 4; y += 7) {
            for (int x = page.width() / 3; x < page.width() - 4; x += 5) {
                // An empty place lies away from any drawn pixel; a drawn
                // one may be a line one pixel wide.
                const int reach = drawn ? 0 : 1;
                bool all = !leftOut.intersects(QRect(x - 3, y - 3, 7, 7));
                for (int dy = -reach; all && dy <= reach; ++dy) {
                    for (int dx = -reach; all && dx <= reach; ++dx)
                        all = (qAlpha(page.pixel(x + dx, y + dy)) != 0) == drawn;
                }
                if (all)
                    return QPoint(x, y);
            }
        }
        return QPoint(-1, -1);
    }

    // Every request sent so far has been answered: the error of a request
    // sent last on purpose arrives after those of all earlier ones.
    static bool connectionAnswered()
    {
        xcb_connection_t *connection = QX11Info::connection();
        sentinelWindow = xcb_generate_id(connection);
        const int seen = sentinelsSeen;
        xcb_map_window(connection, sentinelWindow);
        xcb_flush(connection);
        const bool answered = QTest::qWaitFor([&] { return sentinelsSeen > seen; }, 10000);
        sentinelWindow = 0;
        return answered;
    }

    // Mouse mode shows exactly the page over the live desktop, and a click
    // anywhere reaches the desktop without touching the page.
    void checkMouseMode(const QString &round)
    {
        desktop->setColour(kMouseDesktop);
        w->doAction(QStringLiteral("mouseBtnOne"));
        QVERIFY(!w->isDrawing());
        const QImage page = pagePicture();
        const QRegion leftOut = otherWindows();
        QString first;
        QTRY_VERIFY2_WITH_TIMEOUT(wrongPixels(page, leftOut, &first) == 0,
                                  qPrintable(round + QLatin1String(": ") + first), 5000);

        DrawScene *shown = w->currentScene();
        const int shapes = shapeCount(shown);
        const int steps = shown->undoStack()->count();
        for (const bool drawn : {false, true}) {
            const QPoint at = placeWhere(page, leftOut, drawn);
            QVERIFY2(at.x() >= 0, drawn ? "no drawn place" : "no empty place");
            const int before = desktop->presses;
            QVERIFY(XDoTool::clickAt(at));
            QTRY_COMPARE(desktop->presses, before + 1);
        }
        QCOMPARE(shapeCount(shown), shapes);
        QCOMPARE(shown->undoStack()->count(), steps);
        QVERIFY(connectionAnswered());
        QVERIFY2(xProblems.isEmpty(), qPrintable(xProblems.join('\n')));
    }

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(watchMessages);
        desktop = std::make_unique<Desktop>(kDrawingDesktop);
        desktop->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(desktop.get()));
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Under a window manager the bar shows once the page has the keyboard.
        QTRY_VERIFY(w->xMenu()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w->xMenu()));
    }

    void cleanupTestCase()
    {
        w.reset();
        desktop.reset();
    }

    void hugeOutlines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("grid") << "grid";
        QTest::newRow("2000 dotted strokes") << "dotted strokes";
        QTest::newRow("full-screen spray of points") << "spray of points";
        QTest::newRow("page of text") << "page of text";
    }

    // Mouse mode, drawing mode, mouse mode again on a fresh page.
    void hugeOutlines()
    {
        QFETCH(QString, kind);
        w->doAction(QStringLiteral("addSceneBtn"));
        DrawScene *page = w->currentScene();
        QCOMPARE(shapeCount(page), 0);
        desktop->setColour(kDrawingDesktop);
        w->doAction(QStringLiteral("penBtn"));
        fillPage(page, kind, w->size());

        checkMouseMode(QStringLiteral("first mouse mode"));
        desktop->setColour(kDrawingDesktop);
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(w->isDrawing());
        QVERIFY(connectionAnswered());
        checkMouseMode(QStringLiteral("second mouse mode"));
        QVERIFY(xProblems.isEmpty());
    }

    // The teacher goes to mouse mode (the bar's mouse button, or, with the
    // page holding the keyboard, as a shot leaves helper), then clicks into
    // another program below the drawings and types: the keys reach it.
    void typingReachesTheProgramClickedInMouseMode_data()
    {
        QTest::addColumn<bool>("fromBar");
        QTest::newRow("bar's mouse button") << true;
        QTest::newRow("page had the keyboard") << false;
    }

    void typingReachesTheProgramClickedInMouseMode()
    {
        QFETCH(bool, fromBar);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString typed = dir.filePath(QStringLiteral("typed.txt"));
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"), {"-T", "other", "-geometry", "60x10+300+200", "-e", "sh", "-c",
                                              QStringLiteral("cat > '%1'").arg(typed)});
        QVERIFY(xterm.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(typed), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(XDoTool::window(QStringLiteral("^other$")) != 0, 15000);

        w->doAction(QStringLiteral("addSceneBtn"));
        w->doAction(QStringLiteral("penBtn"));
        if (fromBar) {
            auto *mouseButton = w->xMenu()->findChild<QPushButton *>(QStringLiteral("mouseBtn"));
            QVERIFY(mouseButton);
            const QPoint onButton = mouseButton->mapToGlobal(mouseButton->rect().center());
            QVERIFY(XDoTool::exec(
                {"mousemove", "--sync", QString::number(onButton.x()), QString::number(onButton.y())}));
            // The bar is raised over the page once the event loop sends it up.
            QTRY_COMPARE(XDoTool::windowUnder(onButton), quint32(w->xMenu()->winId()));
            QVERIFY(XDoTool::exec({"click", "1"}));
        } else {
            // A stroke away from the other program gives the page the keyboard.
            QVERIFY(XDoTool::drag({1000, 600}, {1100, 650}));
            QTRY_COMPARE(KeyboardFocus::focusedWindow(), w->winId());
            w->doAction(QStringLiteral("mouseBtnOne"));
        }
        QTRY_VERIFY(!w->isDrawing());
        QVERIFY(XDoTool::clickAt({420, 260}));
        QVERIFY(XDoTool::type("typed in mouse mode", 20));
        QVERIFY(XDoTool::key("Return"));
        const auto content = [&] {
            QFile file(typed);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(content(), QByteArray("typed in mouse mode\n"), 10000);
        xterm.terminate();
        if (!xterm.waitForFinished(3000))
            xterm.kill();
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runTest<TestMouseShape>(argc, argv, TestVariant::is("openbox"));
}

#include "tst_mouseshape.moc"
