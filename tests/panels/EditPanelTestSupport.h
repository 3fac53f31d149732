#pragma once

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include "KeyboardFocus.h"
#include "PanelTestSupport.h"
#include "XServer.h"

// Real X input, screen reading and other programs for the tests of the
// attribute panel, the edit bar and the touch tool bar.
namespace EditPanelTest {

inline QString arg(int value)
{
    return QString::number(value);
}

// Moves the real pointer and clicks `repeat` times with the left button.
inline bool clickAt(const QPoint &global, int repeat = 1)
{
    const QStringList click = {"click", "--repeat", arg(repeat), "--delay", "80", "1"};
    // A move that moves nothing would wait in vain for the pointer to move.
    if (QCursor::pos() == global)
        return PanelTest::xdotool(click);
    return PanelTest::xdotool(QStringList{"mousemove", "--sync", arg(global.x()), arg(global.y())}
                              + click);
}

// A real click in the middle of `widget`, returning once it has reached it.
inline bool tap(QWidget *widget)
{
    PanelTest::EventCounter releases(widget, QEvent::MouseButtonRelease);
    if (!clickAt(PanelTest::centreOf(widget)))
        return false;
    return QTest::qWaitFor([&releases] { return releases.count() == 1; }, 30000);
}

// Real keys to whatever has the keyboard, by their X names ("1", "a",
// "BackSpace", "ctrl+a").
inline bool pressKeys(const QStringList &keys)
{
    return PanelTest::xdotool(QStringList{"key", "--delay", "30"} + keys);
}

inline QImage grabScreen(const QRect &global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage();
}

inline QImage grabOnScreen(const QWidget *widget)
{
    return grabScreen(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// How many pixels differ clearly from the most common colour of the image:
// the ink of a glyph or an icon on its background.
inline int inkPixels(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const QColor base(background);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - base.red()) + qAbs(c.green() - base.green())
                    + qAbs(c.blue() - base.blue())
                > 150)
                ++ink;
        }
    }
    return ink;
}

// An icon as it shows on a white button.
inline QImage onWhite(const QIcon &icon, int size = 24)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

// The hues (in steps of 30 degrees) of the clearly coloured pixels.
inline QSet<int> hues(const QImage &image)
{
    QSet<int> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 150 && c.value() > 100)
                found.insert(c.hsvHue() / 30);
        }
    }
    return found;
}

// Every character of `text` is drawn from a font that has it.
inline bool hasRealGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            if (index == 0)
                return false;
            ++glyphs;
        }
    }
    return glyphs == text.size();
}

// The children of the root window, the topmost first.
inline QList<WId> rootStacking()
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {"-root", "-children"});
    tree.waitForFinished(10000);
    QList<WId> windows;
    const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QByteArray &text : tree.readAllStandardOutput().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            windows.append(WId(match.captured(1).toULongLong(nullptr, 16)));
    }
    return windows;
}

// openbox on the test display while the object lives.
class WindowManager
{
public:
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool start()
    {
        // The mark on the root window outlives an earlier openbox and is set
        // before openbox handles requests; its start-up command runs once
        // it does.
        const QString ready = m_folder.filePath(QStringLiteral("ready"));
        m_process.start(QStringLiteral("openbox"),
                        {"--sm-disable", "--startup", QStringLiteral("touch ") + ready});
        if (!m_process.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([ready] { return QFile::exists(ready); }, 20000);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// A window of another program that holds the keyboard.
class OtherProgram
{
public:
    ~OtherProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    // Starts it at `geometry` ("WxH+X+Y") and gives it the keyboard.
    bool start(const QString &geometry)
    {
        m_process.start(QStringLiteral("xmessage"),
                        {"-title", "focusholder", "-geometry", geometry, "holds the keyboard"});
        if (!m_process.waitForStarted(5000))
            return false;
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {"search", "--sync", "--onlyvisible", "--name", "^focusholder$"});
        if (!search.waitForFinished(30000))
            return false;
        const QList<QByteArray> ids = search.readAllStandardOutput().split('\n');
        m_window = ids.first().trimmed().toULong();
        if (m_window == 0)
            return false;
        return focus();
    }
    // Also waits until this program has seen that it lost the keyboard.
    bool focus() const
    {
        return PanelTest::xdotool({"windowfocus", "--sync", QString::number(m_window)})
               && hasKeyboard()
               && QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; },
                                  5000);
    }
    bool hasKeyboard() const { return KeyboardFocus::focusedWindow() == m_window; }

private:
    QProcess m_process;
    unsigned long m_window = 0;
};

} // namespace EditPanelTest
