// A window cut to the pixels of a mask: what shows on the screen, where
// clicks land, and that no outline, however finely broken up, upsets the X
// connection.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include "ScreenPixels.h"
#include "WindowShape.h"
#include "XDoTool.h"
#include "XErrorLog.h"

namespace {

const QColor kAbove(220, 20, 20);
const QColor kBelow(20, 20, 200);

bool nearly(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

class ColourWindow : public QWidget
{
public:
    explicit ColourWindow(const QColor &colour)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// The mask named by a row, the size of the screen.
QImage maskFor(const QString &kind, const QSize &size)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            bool on = false;
            if (kind == QLatin1String("checkerboard"))
                on = (x + y) % 2 == 0;
            else if (kind == QLatin1String("dashed rows"))
                on = y % 3 == 0 && x % 4 < 2;
            else if (kind == QLatin1String("everything"))
                on = true;
            else if (kind == QLatin1String("one pixel"))
                on = x == 777 && y == 333;
            else if (kind == QLatin1String("faint pixels"))
                on = (x / 5 + y / 5) % 2 == 0;
            if (on)
                line[x] = kind == QLatin1String("faint pixels") ? qRgba(0, 0, 0, 1) : qRgba(10, 200, 10, 255);
        }
    }
    return mask;
}

// Pixels where the screen does not show the window exactly where the mask
// is drawn and the window below everywhere else.
int wrongPixels(const QImage &mask, QPoint *first)
{
    const QImage screen = Screen::grab();
    if (screen.size() != mask.size())
        return -1;
    int wrong = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const auto *drawn = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        const auto *shown = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (!nearly(shown[x], qAlpha(drawn[x]) ? kAbove.rgb() : kBelow.rgb()) && !wrong++)
                *first = QPoint(x, y);
        }
    }
    return wrong;
}

QPoint firstWhere(const QImage &mask, bool drawn)
{
    for (int y = 100; y < mask.height(); ++y) {
        for (int x = 100; x < mask.width(); ++x) {
            if ((qAlpha(mask.pixel(x, y)) != 0) == drawn)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class TestWindowShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_errors.start(); }

    void cutToTheMask_data()
    {
        QTest::addColumn<QString>("kind");
        // About a million pieces: far more than one request of rectangles holds.
        QTest::newRow("checkerboard of single pixels") << "checkerboard";
        QTest::newRow("dashed rows") << "dashed rows";
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("everything") << "everything";
        QTest::newRow("one pixel") << "one pixel";
        // Anything not fully transparent belongs to the drawing.
        QTest::newRow("faint pixels") << "faint pixels";
    }

    void cutToTheMask()
    {
        QFETCH(QString, kind);
        ColourWindow below(kBelow);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        ColourWindow above(kAbove);
        above.show();
        QVERIFY(QTest::qWaitForWindowExposed(&above));

        const QImage mask = maskFor(kind, above.size());
        // Twice, as mouse mode is entered again and again.
        WindowShape::setVisibleMask(&above, mask);
        WindowShape::setVisibleMask(&above, mask);
        QPoint first;
        QTRY_VERIFY2(wrongPixels(mask, &first) == 0,
                     qPrintable(QStringLiteral("(%1,%2)").arg(first.x()).arg(first.y())));
        for (const bool drawn : {false, true}) {
            const QPoint at = firstWhere(mask, drawn);
            if (at.x() < 0)
                continue;
            ColourWindow &taker = drawn ? above : below;
            const int before = taker.presses;
            QVERIFY(XDoTool::clickAt(at));
            QTRY_COMPARE(taker.presses, before + 1);
        }

        // The whole window again.
        WindowShape::clearVisibleRegion(&above);
        QTRY_VERIFY(wrongPixels(maskFor(QStringLiteral("everything"), above.size()), &first) == 0);
        XErrorLog::sync();
        QVERIFY2(m_errors.errors().isEmpty(), qPrintable(m_errors.text()));
    }

private:
    XErrorLog m_errors;
};

QTEST_MAIN(TestWindowShape)

#include "tst_windowshape.moc"
