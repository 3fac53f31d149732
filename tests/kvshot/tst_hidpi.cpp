#include "ShotFixture.h"

#include "AnnotationToolBar.h"
#include "CaptureWidget.h"
#include "PinWidget.h"

#include <QClipboard>
#include <QPointer>

// The capture on a screen scaled by 2 (QT_SCALE_FACTOR=2 on a 1920x1080
// display): copies, pins and colour codes have every device pixel the
// screen shows, as another program reads it.
class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copyHasEveryDevicePixel_data();
    void copyHasEveryDevicePixel();
    void colourCodeIsThePixelUnderThePointer();
    void freeFormPinIsCutInDevicePixels();

private:
    QWidget *m_pattern = nullptr;
    QImage m_device; // what the pattern window shows, in device pixels
    CaptureWidget *m_capture = nullptr;
};

// A window of unique pixels at the device's resolution.
class DevicePatternWindow : public QWidget
{
public:
    explicit DevicePatternWindow(const QImage &device)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , m_image(device)
    {
        m_image.setDevicePixelRatio(2);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

void TestHiDpi::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    m_device = makePattern(QGuiApplication::primaryScreen()->size() * 2);
    m_pattern = new DevicePatternWindow(m_device);
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern));
    const QRect probe(501, 301, 64, 64);
    QTRY_COMPARE(Screen::imported(probe), m_device.copy(probe));
}

void TestHiDpi::init()
{
    m_capture = new CaptureWidget;
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    QVERIFY(QTest::qWaitForWindowExposed(m_capture));
}

void TestHiDpi::cleanup()
{
    delete m_capture;
    m_capture = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(toastsGone(), 5000);
    QTRY_COMPARE(Screen::imported(QRect(0, 0, 1920, 1080)), m_device);
}

void TestHiDpi::copyHasEveryDevicePixel_data()
{
    QTest::addColumn<bool>("pin");
    QTest::newRow("copy") << false;
    QTest::newRow("pin") << true;
}

void TestHiDpi::copyHasEveryDevicePixel()
{
    QFETCH(bool, pin);
    // Dragged with the real pointer, in the screen's device pixels.
    QVERIFY(XDoTool::exec({"mousemove", "200", "200", "mousedown", "1", "mousemove", "700", "500",
                        "mousemove", "1200", "800", "mouseup", "1"}));
    QTRY_VERIFY(m_capture->hasSelection());
    const QRect logical = m_capture->selection();
    const QRect device(logical.topLeft() * 2, logical.size() * 2);
    QCOMPARE(device.topLeft(), QPoint(200, 200));
    QPushButton *button = m_capture->toolBar()->button(pin ? QStringLiteral("pinButton")
                                                           : QStringLiteral("copyButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!m_capture->isCapturing());
    const QImage copied = XClip::image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied.size(), device.size());
    QCOMPARE(copied, m_device.copy(device));
    if (pin) {
        PinWidget *shown = m_capture->lastPin();
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Inside its dashed frame the pin shows the same device pixels.
        const QRect inner = device.adjusted(2, 2, -6, -6);
        QTRY_COMPARE(Screen::imported(inner), m_device.copy(inner));
        delete shown;
    }
}

void TestHiDpi::colourCodeIsThePixelUnderThePointer()
{
    QVERIFY(XDoTool::exec({"mousemove", "901", "503"}));
    QTRY_COMPARE(QCursor::pos(), QPoint(451, 252)); // 450.5, 251.5 rounded
    QVERIFY(XDoTool::key("c"));
    QTRY_VERIFY(!m_capture->isCapturing());
    QCOMPARE(XClip::text(),
             m_device.pixelColor(901, 503).name().toUpper());
}

// Without a compositor a pin of a free outline is cut to it in the screen's
// device pixels: inside, near the lowest corner, the picture; outside, what
// lies below the pin.
void TestHiDpi::freeFormPinIsCutInDevicePixels()
{
    // Device pixels: a triangle with its lowest corner at (700,900).
    QVERIFY(XDoTool::exec({"keydown", "ctrl", "mousemove", "200", "200", "mousedown", "1"}));
    QTRY_VERIFY(m_capture->isFreeMode());
    QVERIFY(XDoTool::exec({"mousemove", "1200", "200"}));
    QTRY_COMPARE(m_capture->selection().right(), 599);
    QVERIFY(XDoTool::exec({"mousemove", "700", "900", "mouseup", "1", "keyup", "ctrl"}));
    QTRY_VERIFY(m_capture->hasSelection());
    QTest::mouseClick(m_capture->toolBar()->button(QStringLiteral("pinButton")), Qt::LeftButton);
    QTRY_VERIFY(!m_capture->isCapturing());
    QPointer<PinWidget> pin = m_capture->lastPin();
    QVERIFY(pin);
    QVERIFY(QTest::qWaitForWindowExposed(pin));

    // A plain window below the pin instead of the pattern.
    QWidget below(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    below.setGeometry(QGuiApplication::primaryScreen()->geometry());
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, QColor(0, 160, 0));
    below.setPalette(palette);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    below.lower();
    m_pattern->hide();
    const QRect inside(690, 860, 20, 20);
    const QRect outside(300, 780, 20, 20);
    QTRY_COMPARE(Screen::imported(inside), m_device.copy(inside));
    QImage green(outside.size(), QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    QTRY_COMPARE(Screen::imported(outside), green);

    delete pin.data();
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern));
}

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
