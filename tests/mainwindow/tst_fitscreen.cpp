// helper's windows open whole on their screen under openbox, title bar
// and all, as the X server places their frames: on the screen the test
// runs on, at a scale factor of 2 (variant "scale2") and on a 1280x720
// screen (variant "720").
#include <QtTest>

#include <QApplication>
#include <QScreen>

#include "AiQuestions.h"
#include "BoxKit.h"
#include "DrawToolRegistry.h"
#include "Helper.h"
#include "LumoLumoAI.h"
#include "Setting.h"
#include "TestVariant.h"
#include "XWindows.h"

#include <functional>
#include <memory>

using Opener = std::function<QWidget *(Helper *)>;
Q_DECLARE_METATYPE(Opener)

class TestFitScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;

    // The screen in the X server's pixels.
    static QRect screenArea()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return QRect(QPoint(0, 0), screen->geometry().size() * screen->devicePixelRatio());
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup() { w.reset(); }

    void windowsFit_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("settings centre") << Opener([](Helper *h) -> QWidget * {
            h->doAction(QStringLiteral("settingBtn"));
            return h->settingCentre();
        });
        QTest::newRow("AI window") << Opener([](Helper *h) -> QWidget * {
            h->aiQuestions()->openEmpty();
            return h->aiQuestions()->window();
        });
    }

    // The frame the window manager put around the window lies within the
    // screen: its title bar can be taken with the mouse and every part of
    // the window shows.
    void windowsFit()
    {
        QFETCH(Opener, open);
        QWidget *window = open(w.get());
        QVERIFY(window);
        QVERIFY(XWindows::waitUntilShown(window));
        const quint32 client = XWindows::id(window);
        QTRY_VERIFY(XWindows::managed(client) && XWindows::topLevel(client) != client);
        const QRect area = screenArea();
        QRect frame;
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(frame = XWindows::geometry(XWindows::topLevel(client))),
                                  qPrintable(QStringLiteral("frame at %1,%2 %3x%4 on a screen of %5x%6")
                                                 .arg(frame.x())
                                                 .arg(frame.y())
                                                 .arg(frame.width())
                                                 .arg(frame.height())
                                                 .arg(area.width())
                                                 .arg(area.height())),
                                  10000);
    }
};

int main(int argc, char **argv)
{
    if (TestVariant::is("scale2"))
        qputenv("QT_SCALE_FACTOR", "2");
    return BoxKit::runTest<TestFitScreen>(argc, argv, true);
}

#include "tst_fitscreen.moc"
