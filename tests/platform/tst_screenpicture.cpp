#include <QtTest>

#include "ScreenPicture.h"
#include "ScreenPixels.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>

// A picture of the screen read through memory shared with the X server is
// the screen's pixels, opaque, as another program reads them; an area the
// screen does not hold gives no picture and leaves the program running.
class TestScreenPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_pattern = QImage(QGuiApplication::primaryScreen()->size(), QImage::Format_RGB32);
        for (int y = 0; y < m_pattern.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_pattern.scanLine(y));
            for (int x = 0; x < m_pattern.width(); ++x)
                line[x] = qRgb(x & 255, y & 255, (x * 7 + y * 3) & 255);
        }
        m_window = std::make_unique<PatternWindow>(m_pattern);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void areasOfTheScreen_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("whole screen") << QRect(QPoint(), QGuiApplication::primaryScreen()->size());
        QTest::newRow("inside") << QRect(101, 57, 333, 222);
        QTest::newRow("one pixel at the far corner")
            << QRect(QPoint(QGuiApplication::primaryScreen()->size().width() - 1,
                            QGuiApplication::primaryScreen()->size().height() - 1),
                     QSize(1, 1));
    }

    void areasOfTheScreen()
    {
        QFETCH(QRect, area);
        QTRY_COMPARE(ScreenPicture::grab(area), m_pattern.copy(area));
        const QImage picture = ScreenPicture::grab(area);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        // Opaque when laid on a transparent picture, as a copy to the
        // clipboard lays it.
        QImage laid(area.size(), QImage::Format_ARGB32_Premultiplied);
        laid.fill(Qt::transparent);
        QPainter painter(&laid);
        painter.drawImage(0, 0, picture);
        painter.end();
        QCOMPARE(qAlpha(laid.pixel(area.width() / 2, area.height() / 2)), 255);
        // The same pixels as Qt reads through the socket.
        QCOMPARE(picture, Screen::grab(area));
    }

    void areaBeyondTheScreen_data()
    {
        QTest::addColumn<QRect>("area");
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QTest::newRow("past the right edge") << QRect(screen.width() - 10, 0, 20, 20);
        QTest::newRow("above the top") << QRect(0, -5, 20, 20);
        QTest::newRow("empty") << QRect(10, 10, 0, 0);
    }

    void areaBeyondTheScreen()
    {
        QFETCH(QRect, area);
        const QImage picture = ScreenPicture::grab(area);
        // Whatever it gives, the screen is still read after it.
        if (!picture.isNull())
            QCOMPARE(picture.size(), area.size());
        QCOMPARE(ScreenPicture::grab(QRect(5, 5, 10, 10)), m_pattern.copy(5, 5, 10, 10));
    }

private:
    class PatternWindow : public QWidget
    {
    public:
        explicit PatternWindow(const QImage &pattern)
            : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
            , m_pattern(pattern)
        {
            setGeometry(QGuiApplication::primaryScreen()->geometry());
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.drawImage(0, 0, m_pattern);
        }

    private:
        QImage m_pattern;
    };

    QImage m_pattern;
    std::unique_ptr<PatternWindow> m_window;
};

QTEST_MAIN(TestScreenPicture)
#include "tst_screenpicture.moc"
