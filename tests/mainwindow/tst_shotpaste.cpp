// The screenshot's paste with the real X clipboard: the real screenshot
// program, and xclip playing other programs (or, under the screenshot
// program's name, the screenshot program).
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "ProcessTools.h"
#include "ShotKit.h"
#include "ShotPaste.h"
#include "XDoTool.h"

#include <csignal>

using ShotKit::overlayHasKeyboard;

class TestShotPaste : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ShotPaste *m_paste = nullptr;
    QList<QPixmap> m_pasted;
    QList<QProcess *> m_started;
    int m_changes = 0;

    QString picture(const QColor &colour)
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(colour.name().mid(1) + QStringLiteral(".png"));
        image.save(path);
        return path;
    }

    // `program` serves a picture on the clipboard until it is ended; in the
    // foreground, so that the process that took the clipboard stays. With
    // `armed` the paste waits for this very process.
    bool offerPicture(const QString &program, const QColor &colour, bool armed = false)
    {
        const int before = m_changes;
        auto *p = new QProcess(this);
        m_started << p;
        p->start(program, {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", picture(colour)});
        if (!p->waitForStarted())
            return false;
        // Before the change is handled: events wait until the test waits.
        if (armed)
            m_paste->arm(pid_t(p->processId()));
        return QTest::qWaitFor([this, before] { return m_changes > before; }, 20000);
    }

    QProcess *startRealShotProgram()
    {
        auto *p = new QProcess(this);
        m_started << p;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(ShotKit::program(), QStringList());
        return p;
    }

    static QColor colourOf(const QPixmap &pixmap)
    {
        return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // xclip under the screenshot program's name stands for it.
        QVERIFY(QFile::copy(QStringLiteral("/usr/bin/xclip"), m_dir.filePath(QStringLiteral("kvshot"))));
        QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("kvshot")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // sleep under that name stands for one that takes no picture.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("idle"))));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), m_dir.filePath(QStringLiteral("idle/kvshot"))));
        QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("idle/kvshot")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_changes; });
    }

    void init()
    {
        m_pasted.clear();
        m_paste = new ShotPaste(QGuiApplication::clipboard());
        connect(m_paste, &ShotPaste::pictureArrived, this, [this](const QPixmap &p) { m_pasted << p; });
    }

    void cleanup()
    {
        delete m_paste;
        for (QProcess *p : qAsConst(m_started)) {
            p->kill();
            p->waitForFinished();
        }
        qDeleteAll(m_started);
        m_started.clear();
        QTRY_VERIFY(!ProcessTools::isRunning(QStringLiteral("kvshot")));
    }

    // The picture of the screenshot program started for the shot is taken
    // once; later pictures, from it or from anyone else, are not.
    void shotIsPastedOnce()
    {
        const QString shot = m_dir.filePath(QStringLiteral("kvshot"));
        QVERIFY(offerPicture(shot, Qt::green));
        QVERIFY(m_pasted.isEmpty()); // not armed yet
        QVERIFY(offerPicture(shot, Qt::blue, true));
        QTRY_COMPARE(m_pasted.size(), 1);
        QCOMPARE(colourOf(m_pasted.first()), QColor(Qt::blue));
        QVERIFY(!m_paste->isArmed());
        QVERIFY(offerPicture(shot, Qt::yellow));
        QVERIFY(offerPicture(QStringLiteral("xclip"), Qt::cyan));
        QCOMPARE(m_pasted.size(), 1);
    }

    // While the shot is awaited, a picture copied in another program, or
    // by another copy of the screenshot program, is not taken; the paste
    // ends with the program it waits for.
    void otherPicturesAreNotTaken()
    {
        auto *awaited = new QProcess(this);
        m_started << awaited;
        awaited->start(m_dir.filePath(QStringLiteral("idle/kvshot")), {QStringLiteral("60")});
        QVERIFY(awaited->waitForStarted());
        m_paste->arm(pid_t(awaited->processId()));
        QVERIFY(offerPicture(QStringLiteral("xclip"), Qt::red));
        QVERIFY(offerPicture(m_dir.filePath(QStringLiteral("kvshot")), Qt::green));
        QVERIFY(m_paste->isArmed());
        QCOMPARE(m_pasted.size(), 0);
        awaited->kill();
        QTRY_VERIFY(!m_paste->isArmed());
        QCOMPARE(m_pasted.size(), 0);
    }

    // The real screenshot program: a region selected and copied with a
    // double click comes back once.
    void realShotIsPasted()
    {
        m_paste->arm(pid_t(startRealShotProgram()->processId()));
        QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 20000);
        QVERIFY(ShotKit::selectAndCopy());
        QTRY_COMPARE_WITH_TIMEOUT(m_pasted.size(), 1, 20000);
        QCOMPARE(m_pasted.first().size(), QSize(201, 101) * m_pasted.first().devicePixelRatio());
        QVERIFY(!m_paste->isArmed());
    }

    // A screenshot cancelled with Esc leaves the program in the tray; a
    // picture copied afterwards in another program is not pasted, and the
    // paste ends with the program.
    void cancelledShotPastesNothing()
    {
        QProcess *shot = startRealShotProgram();
        m_paste->arm(pid_t(shot->processId()));
        QTRY_VERIFY_WITH_TIMEOUT(overlayHasKeyboard(), 20000);
        QVERIFY(XDoTool::key("Escape"));
        QTRY_VERIFY(!overlayHasKeyboard());
        QVERIFY(offerPicture(QStringLiteral("xclip"), Qt::magenta));
        QVERIFY(ProcessTools::isRunning(QStringLiteral("kvshot")));
        QCOMPARE(m_pasted.size(), 0);
        ::kill(pid_t(shot->processId()), SIGTERM);
        QTRY_VERIFY(!m_paste->isArmed());
        QCOMPARE(m_pasted.size(), 0);
    }
};

QTEST_MAIN(TestShotPaste)
#include "tst_shotpaste.moc"
