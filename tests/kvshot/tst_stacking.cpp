#include "ShotFixture.h"

#include "RootStacking.h"
#include "TestVariant.h"
#include "WindowManager.h"
#include "XWindows.h"

#include "AnnotationToolBar.h"
#include "CaptureWidget.h"
#include "LongShot.h"
#include "PinWidget.h"
#include "ShotHotKeys.h"
#include "ShotSettings.h"
#include "TextRecognizer.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

// The capture overlay lies above every window, also above a window that
// bypasses the window manager and keeps itself on top (as helper's menu
// bar does), and the dialogs it opens lie above it and take the mouse and
// the keyboard. Built twice: on the bare X server and under openbox.
namespace {

// Stands in for helper's menu bar: it bypasses the window manager and is
// raised over everything when shown.
class MenuBar : public QWidget
{
public:
    MenuBar()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(300, 0, 900, 80);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(20, 160, 60));
        setPalette(p);
    }
};

// A plain grey screen under everything: nothing in it reads as text.
class Backdrop : public QWidget
{
public:
    Backdrop()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(150, 150, 150));
        setPalette(p);
    }
};

// The area each case selects.
const QRect selected(QPoint(200, 300), QPoint(900, 700));

} // namespace

class TestStacking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void overlayLiesAboveAStayOnTopBypassWindow();
    void dialogsLieAboveTheOverlayAndTakeInput_data();
    void dialogsLieAboveTheOverlayAndTakeInput();
    void hotKeyWhileADialogWaitsBringsTheDialogForward_data();
    void hotKeyWhileADialogWaitsBringsTheDialogForward();

private:
    quint32 overlayId() const { return quint32(m_capture->winId()); }
    bool overlayOnTop() const
    {
        const RootStacking now = RootStacking::read();
        return now.isAbove(overlayId(), quint32(m_bar->winId()));
    }

    WindowManager m_wm;
    Backdrop *m_backdrop = nullptr;
    MenuBar *m_bar = nullptr;
    CaptureWidget *m_capture = nullptr;
    QTemporaryDir m_dir;
};

void TestStacking::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    if (TestVariant::is("openbox"))
        QVERIFY(m_wm.start());
    m_backdrop = new Backdrop;
    m_backdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_backdrop));
    // Under the windows a window manager stacks, as a desktop lies.
    m_backdrop->lower();
    m_bar = new MenuBar;
    m_bar->show();
    m_bar->raise();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar));
}

void TestStacking::cleanupTestCase()
{
    delete m_bar;
    delete m_backdrop;
}

void TestStacking::init()
{
    // The bar is raised again each time, as helper raises its menus.
    m_bar->raise();
    QTRY_VERIFY(RootStacking::read().position(quint32(m_bar->winId())) >= 0);
    // What the dialogs of the case before covered is plain again.
    QImage plain(selected.size(), QImage::Format_RGB32);
    plain.fill(m_backdrop->palette().color(QPalette::Window));
    QTRY_VERIFY(Screen::grab(selected) == plain);
    m_capture = new CaptureWidget;
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    m_capture->startCapture();
    QVERIFY(started.count() == 1 || started.wait());
    QVERIFY(QTest::qWaitForWindowExposed(m_capture));
    QTRY_VERIFY(m_capture->isInputGrabbed());
}

void TestStacking::cleanup()
{
    delete m_capture;
    m_capture = nullptr;
    QFile::remove(TextRecognizer::configPath());
    QFile::remove(ShotSettings::filePath());
    QTRY_VERIFY_WITH_TIMEOUT(toastsGone(), 5000);
}

// Above the bar on the server, and a press where the bar lies reaches the
// overlay: a selection starts there.
void TestStacking::overlayLiesAboveAStayOnTopBypassWindow()
{
    QTRY_VERIFY2(overlayOnTop(), qPrintable(RootStacking::read().text()));
    QVERIFY(XDoTool::exec({"mousemove", "400", "20", "mousedown", "1", "mousemove", "600", "200",
                        "mousemove", "800", "300", "mouseup", "1"}));
    QTRY_VERIFY(m_capture->hasSelection());
    QCOMPARE(m_capture->selection().topLeft(), QPoint(400, 20));
    // A capture started again is raised again.
    m_bar->raise();
    QTRY_VERIFY(!overlayOnTop());
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    QVERIFY(XDoTool::key("alt+a"));
    QVERIFY(started.wait());
    QTRY_VERIFY2(overlayOnTop(), qPrintable(RootStacking::read().text()));
}

// Each dialog: above the overlay on the server, answered with real clicks
// and keys; afterwards the overlay is back on top and holds the keyboard.
// A message box closes on a click on its OK, also when it follows the file
// dialog or comes when the recognition ends.
void TestStacking::dialogsLieAboveTheOverlayAndTakeInput_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("variant");
    QTest::newRow("colour, Escape") << QStringLiteral("colorButton") << QString();
    QTest::newRow("colour, OK clicked") << QStringLiteral("colorButton") << QStringLiteral("ok");
    QTest::newRow("settings, key typed") << QStringLiteral("settingsButton") << QString();
    QTest::newRow("save, name typed") << QStringLiteral("saveButton") << QString();
    QTest::newRow("save failed, box clicked") << QStringLiteral("saveButton") << QStringLiteral("fail");
    if (TestVariant::is("openbox")) {
        QTest::newRow("save failed, box's frame closed")
            << QStringLiteral("saveButton") << QStringLiteral("fail+frame");
    }
    QTest::newRow("recognition without key") << QStringLiteral("ocrButton") << QString();
    QTest::newRow("nothing recognized, box clicked") << QStringLiteral("ocrButton") << QStringLiteral("local");
}

void TestStacking::dialogsLieAboveTheOverlayAndTakeInput()
{
    QFETCH(QString, button);
    QFETCH(QString, variant);
    const bool clickOk = variant == QLatin1String("ok");
    const bool saveFails = variant.startsWith(QLatin1String("fail"));
    // The close button at the right end of the window manager's title bar.
    const bool closeFrame = variant.endsWith(QLatin1String("+frame"));
    if (button == QLatin1String("ocrButton") && variant.isEmpty()) {
        // A service without a key: a message, nothing sent.
        QDir().mkpath(QFileInfo(TextRecognizer::configPath()).absolutePath());
        QFile config(TextRecognizer::configPath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[ocr]\nurl=https://127.0.0.1:9\n");
    }
    // A folder that is a plain file: no user, root neither, writes there.
    QFile plain(m_dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString saved = saveFails ? plain.fileName() + QStringLiteral("/nope.png")
                                    : m_dir.filePath(QStringLiteral("typed.png"));
    QFile::remove(saved);
    QVERIFY(XDoTool::exec({"mousemove", "200", "300", "mousedown", "1", "mousemove", "600", "500",
                        "mousemove", "900", "700", "mouseup", "1"}));
    QTRY_VERIFY(m_capture->hasSelection() && m_capture->toolBar()->isVisible());
    // Each dialog runs its own event loop inside the click: it is answered
    // from there, as a user would, and what was seen is noted.
    struct Seen
    {
        bool done = false, above = false, active = false;
        QString what, failure;
    } seen;
    const quint32 overlay = overlayId();
    auto *timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, timer, [=, &seen] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        bool last = true;
        seen.what = QString::fromLatin1(dialog->metaObject()->className());
        seen.above = QTest::qWaitFor(
            [&] { return RootStacking::read().isAbove(quint32(dialog->winId()), overlay); }, 10000);
        seen.active = QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 10000);
        if (!seen.above || !seen.active) {
            // Out of the user's reach: closed so that the test goes on.
            seen.failure = RootStacking::read().text();
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        } else if (auto *colours = qobject_cast<QColorDialog *>(dialog)) {
            if (clickOk)
                XDoTool::clickOn(colours->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
            else
                XDoTool::key("Escape");
        } else if (dialog->objectName() == QLatin1String("settingsDialog")) {
            auto *key = dialog->findChild<QLineEdit *>(QStringLiteral("apiKey"));
            XDoTool::clickOn(key);
            XDoTool::key("ctrl+a");
            XDoTool::type("typed-key");
            if (!QTest::qWaitFor([&] { return key->text() == QLatin1String("typed-key"); }, 10000))
                seen.failure = QStringLiteral("typed: ") + key->text();
            XDoTool::clickOn(dialog->findChild<QPushButton *>(QStringLiteral("saveSettings")));
        } else if (qobject_cast<QFileDialog *>(dialog)) {
            XDoTool::key("ctrl+a");
            XDoTool::type(saved);
            XDoTool::key("Return");
            last = !saveFails; // the box saying so follows
        } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            seen.what += QLatin1Char(' ') + box->text();
            const quint32 id = quint32(box->winId());
            if (closeFrame) {
                // The frame as the X server holds it: what Qt took for the
                // frame may date from before the window manager framed the box.
                QRect frame;
                int title = 0;
                if (!QTest::qWaitFor([&] {
                        frame = XWindows::geometry(XWindows::topLevel(id));
                        title = XWindows::rootPosition(id).y() - frame.top();
                        return title > 0;
                    }, 10000))
                    seen.failure = QStringLiteral("the box got no frame");
                XDoTool::clickAt(QPoint(frame.right() - title / 2, frame.top() + title / 2));
            } else {
                XDoTool::clickOn(box->button(QMessageBox::Ok));
            }
            if (!QTest::qWaitFor([&] { return !XWindows::viewable(id); }, 10000)) {
                seen.failure = QStringLiteral("the box stayed after a click on its button");
                QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
            }
        } else {
            dialog->close();
        }
        if (last || !seen.failure.isEmpty()) {
            timer->stop();
            timer->deleteLater();
            seen.done = true;
        }
    });
    timer->start();
    QVERIFY(XDoTool::clickOn(m_capture->toolBar()->button(button)));
    QTRY_VERIFY_WITH_TIMEOUT(seen.done, 60000);
    QVERIFY2(seen.above, qPrintable(seen.failure));
    QVERIFY2(seen.active, qPrintable(seen.what));
    QVERIFY2(seen.failure.isEmpty(), qPrintable(seen.failure));
    if (button == QLatin1String("ocrButton")) {
        const QString said = variant.isEmpty() ? QStringLiteral("没有密钥") : QStringLiteral("未识别到任何文字");
        QVERIFY2(seen.what.contains(said), qPrintable(seen.what));
    }
    if (saveFails)
        QVERIFY2(seen.what.contains(QStringLiteral("图片保存失败")), qPrintable(seen.what));
    QTRY_VERIFY(!QApplication::activeModalWidget());

    if (button == QLatin1String("saveButton") && !saveFails) {
        QTRY_VERIFY(!m_capture->isCapturing());
        QCOMPARE(QImage(saved).size(), QSize(701, 401));
        return;
    }
    if (button == QLatin1String("settingsButton"))
        QCOMPARE(ShotSettings::load().apiKey, QStringLiteral("typed-key"));
    // Escape went to the dialog, not to the overlay.
    QVERIFY(m_capture->isCapturing());
    QTRY_VERIFY(m_capture->isInputGrabbed());
    QTRY_VERIFY2(overlayOnTop(), qPrintable(RootStacking::read().text()));
}

// A dialog of the tool waits for an answer (the settings opened from the
// tray, a pin's file dialog) when a hot key asks for a capture: the
// dialog stays in front and keeps the keyboard, and no capture lies over
// it holding the keyboard and the mouse while the dialog blocks it.
void TestStacking::hotKeyWhileADialogWaitsBringsTheDialogForward_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("key");
    QTest::newRow("tray's settings, Alt+X") << QStringLiteral("settings") << QStringLiteral("alt+x");
    QTest::newRow("tray's settings, Ctrl+Alt+X") << QStringLiteral("settings") << QStringLiteral("ctrl+alt+x");
    QTest::newRow("tray's settings, Alt+P") << QStringLiteral("settings") << QStringLiteral("alt+p");
    QTest::newRow("pin's file dialog, Alt+A") << QStringLiteral("pin") << QStringLiteral("alt+a");
    QTest::newRow("pin's file dialog, Alt+S") << QStringLiteral("pin") << QStringLiteral("alt+s");
}

void TestStacking::hotKeyWhileADialogWaitsBringsTheDialogForward()
{
    QFETCH(QString, dialog);
    QFETCH(QString, key);
    QVERIFY(XDoTool::exec({"mousemove", "200", "300", "mousedown", "1", "mousemove", "600", "500",
                        "mousemove", "900", "700", "mouseup", "1"}));
    QTRY_VERIFY(m_capture->hasSelection() && m_capture->toolBar()->isVisible());
    QPointer<PinWidget> pin;
    if (dialog == QLatin1String("pin")) {
        QVERIFY(XDoTool::clickOn(m_capture->toolBar()->button(QStringLiteral("pinButton"))));
        QTRY_VERIFY(m_capture->lastPin() && m_capture->lastPin()->isVisible());
        pin = m_capture->lastPin();
    } else {
        QVERIFY(XDoTool::key("Escape"));
    }
    QTRY_VERIFY(!m_capture->isCapturing());
    ShotHotKeys keys;
    keys.holdAllBut({});
    QCOMPARE(keys.heldKeys().size(), 8);
    connect(&keys, &ShotHotKeys::activated, m_capture, &CaptureWidget::onHotKey);
    QSignalSpy pressed(&keys, &ShotHotKeys::activated);

    struct Seen
    {
        bool done = false, activeBefore = false, handled = false, busy = true, activeAfter = false,
             closed = false;
    } seen;
    auto *timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, timer, [=, &seen, &pressed] {
        QPointer<QWidget> waiting = QApplication::activeModalWidget();
        if (!waiting || !waiting->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        seen.activeBefore = QTest::qWaitFor([&] { return waiting->isActiveWindow(); }, 10000);
        XDoTool::exec({"key", key});
        seen.handled = QTest::qWaitFor([&] { return pressed.count() == 1; }, 10000);
        seen.busy = m_capture->isBusy();
        seen.activeAfter = QTest::qWaitFor(
            [&] { return waiting && waiting->isVisible() && waiting->isActiveWindow(); }, 10000);
        // Escape reaches the dialog: nothing else holds the keyboard.
        XDoTool::key("Escape");
        seen.closed = QTest::qWaitFor([&] { return !waiting || !waiting->isVisible(); }, 10000);
        if (!seen.closed) {
            // Out of the user's reach: closed so that the test goes on.
            m_capture->endCapture();
            QMetaObject::invokeMethod(waiting, "reject", Qt::QueuedConnection);
        }
        seen.done = true;
    });
    timer->start();
    if (pin)
        emit pin->saveImage();
    else
        m_capture->openSettings();
    QTRY_VERIFY_WITH_TIMEOUT(seen.done, 60000);
    QVERIFY(seen.activeBefore);
    QVERIFY(seen.handled);
    QVERIFY(!seen.busy);
    QVERIFY(seen.activeAfter);
    QVERIFY(seen.closed);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_capture->isBusy());
    QVERIFY(!m_capture->isVisible());
    QVERIFY(!m_capture->longShot()->isRunning());
    delete pin.data();

    // Once the dialog is answered the keys work again.
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    QVERIFY(XDoTool::key("alt+x"));
    QVERIFY(started.wait());
    QTRY_VERIFY(m_capture->isInputGrabbed());
    QVERIFY(XDoTool::key("Escape"));
    QTRY_VERIFY(!m_capture->isCapturing());
}

QTEST_MAIN(TestStacking)
#include "tst_stacking.moc"
