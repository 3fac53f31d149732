#pragma once

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include "KeyboardFocus.h"
#include "PanelTestSupport.h"
#include "ScreenPixels.h"
#include "WindowManager.h"
#include "XServer.h"

// Real X input, screen reading and other programs for the tests of the
// attribute panel, the edit bar and the touch tool bar.
namespace EditPanelTest {

// A real click in the middle of `widget`, returning once it has reached it.
inline bool tap(QWidget *widget)
{
    PanelTest::EventCounter releases(widget, QEvent::MouseButtonRelease);
    if (!XDoTool::clickOn(widget))
        return false;
    return QTest::qWaitFor([&releases] { return releases.count() == 1; }, 30000);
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
        const auto found = [this] { return (m_window = XDoTool::window(QStringLiteral("^focusholder$"))) != 0; };
        if (!QTest::qWaitFor(found, 30000))
            return false;
        return focus();
    }
    // Also waits until this program has seen that it lost the keyboard.
    bool focus() const
    {
        return XDoTool::focus(m_window)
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
