#include "ShotFixture.h"

#include "RootStacking.h"
#include "WindowManager.h"

#include "AnnotationToolBar.h"
#include "CaptureWidget.h"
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

bool clickAt(const QPoint &global)
{
    return runXdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

bool clickOn(const QWidget *widget)
{
    return widget && clickAt(widget->mapToGlobal(widget->rect().center()));
}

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

private:
    quint32 overlayId() const { return quint32(m_capture->winId()); }
    bool overlayOnTop() const
    {
        const RootStacking now = RootStacking::read();
        return now.isAbove(overlayId(), quint32(m_bar->winId()));
    }

    WindowManager m_wm;
    MenuBar *m_bar = nullptr;
    CaptureWidget *m_capture = nullptr;
    QTemporaryDir m_dir;
};

void TestStacking::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
#ifdef STACKING_UNDER_OPENBOX
    QVERIFY(m_wm.start());
#endif
    m_bar = new MenuBar;
    m_bar->show();
    m_bar->raise();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar));
}

void TestStacking::cleanupTestCase()
{
    delete m_bar;
}

void TestStacking::init()
{
    // The bar is raised again each time, as helper raises its menus.
    m_bar->raise();
    QTRY_VERIFY(RootStacking::read().position(quint32(m_bar->winId())) >= 0);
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
    QVERIFY(runXdotool({"mousemove", "400", "20", "mousedown", "1", "mousemove", "600", "200",
                        "mousemove", "800", "300", "mouseup", "1"}));
    QTRY_VERIFY(m_capture->hasSelection());
    QCOMPARE(m_capture->selection().topLeft(), QPoint(400, 20));
    // A capture started again is raised again.
    m_bar->raise();
    QTRY_VERIFY(!overlayOnTop());
    QSignalSpy started(m_capture, &CaptureWidget::captureStarted);
    QVERIFY(runXdotool({"key", "alt+a"}));
    QVERIFY(started.wait());
    QTRY_VERIFY2(overlayOnTop(), qPrintable(RootStacking::read().text()));
}

// Each dialog: above the overlay on the server, answered with real clicks
// and keys; afterwards the overlay is back on top and holds the keyboard.
void TestStacking::dialogsLieAboveTheOverlayAndTakeInput_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("colour, Escape") << QStringLiteral("colorButton");
    QTest::newRow("colour, OK clicked") << QStringLiteral("colorButton+ok");
    QTest::newRow("settings, key typed") << QStringLiteral("settingsButton");
    QTest::newRow("save, name typed") << QStringLiteral("saveButton");
    QTest::newRow("recognition message") << QStringLiteral("ocrButton");
}

void TestStacking::dialogsLieAboveTheOverlayAndTakeInput()
{
    QFETCH(QString, button);
    const bool clickOk = button.endsWith(QLatin1String("+ok"));
    button.remove(QStringLiteral("+ok"));
    if (button == QLatin1String("ocrButton")) {
        // A service without a key: a message, nothing sent.
        QDir().mkpath(QFileInfo(TextRecognizer::configPath()).absolutePath());
        QFile config(TextRecognizer::configPath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[ocr]\nurl=https://127.0.0.1:9\n");
    }
    QVERIFY(runXdotool({"mousemove", "200", "300", "mousedown", "1", "mousemove", "600", "500",
                        "mousemove", "900", "700", "mouseup", "1"}));
    QTRY_VERIFY(m_capture->hasSelection() && m_capture->toolBar()->isVisible());
    // The dialog runs its own event loop inside the click: it is answered
    // from there, as a user would, and what was seen is noted.
    struct Seen
    {
        bool done = false, above = false, active = false;
        QString what, failure;
    } seen;
    const QString saved = m_dir.filePath(QStringLiteral("typed.png"));
    const quint32 overlay = overlayId();
    auto *timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, timer, [=, &seen] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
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
                clickOn(colours->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
            else
                runXdotool({"key", "Escape"});
        } else if (dialog->objectName() == QLatin1String("settingsDialog")) {
            auto *key = dialog->findChild<QLineEdit *>(QStringLiteral("apiKey"));
            clickOn(key);
            runXdotool({"key", "ctrl+a"});
            runXdotool({"type", "--delay", "5", "typed-key"});
            if (!QTest::qWaitFor([&] { return key->text() == QLatin1String("typed-key"); }, 10000))
                seen.failure = QStringLiteral("typed: ") + key->text();
            clickOn(dialog->findChild<QPushButton *>(QStringLiteral("saveSettings")));
        } else if (qobject_cast<QFileDialog *>(dialog)) {
            runXdotool({"key", "ctrl+a"});
            runXdotool({"type", "--delay", "5", saved});
            runXdotool({"key", "Return"});
        } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            seen.what += QLatin1Char(' ') + box->text();
            clickOn(box->button(QMessageBox::Ok));
        } else {
            dialog->close();
        }
        seen.done = true;
    });
    timer->start();
    QVERIFY(clickOn(m_capture->toolBar()->button(button)));
    QTRY_VERIFY_WITH_TIMEOUT(seen.done, 60000);
    QVERIFY2(seen.above, qPrintable(seen.failure));
    QVERIFY2(seen.active, qPrintable(seen.what));
    QVERIFY2(seen.failure.isEmpty(), qPrintable(seen.failure));
    if (button == QLatin1String("ocrButton"))
        QVERIFY2(seen.what.contains(QStringLiteral("没有密钥")), qPrintable(seen.what));
    QTRY_VERIFY(!QApplication::activeModalWidget());

    if (button == QLatin1String("saveButton")) {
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

QTEST_MAIN(TestStacking)
#include "tst_stacking.moc"
