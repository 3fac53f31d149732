#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QtEndian>

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

// A private Xvfb whose screen is also kept in a file (-fbdir). A screen grab
// never shows the pointer, since the server takes its drawn pointer away
// while it reads the screen; the file shows the screen as it is, pointer
// included, so a test can tell whether the arrow is on screen.
//
// Start it before the application object: it sets DISPLAY for this process
// and the processes it starts.
class FramebufferDisplay
{
public:
    FramebufferDisplay() = default;
    FramebufferDisplay(const FramebufferDisplay &) = delete;
    FramebufferDisplay &operator=(const FramebufferDisplay &) = delete;

    ~FramebufferDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool start(int width, int height)
    {
        if (!m_dir.isValid())
            return false;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return false;
        const QByteArray fbdir = QFile::encodeName(m_dir.path());
        const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            if (pipeFds[1] != 3) {
                ::dup2(pipeFds[1], 3);
                ::close(pipeFds[1]);
            }
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-fbdir", fbdir.constData(), "-noreset", "-nolisten",
                     "tcp", "-screen", "0", screen.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        if (m_pid < 0) {
            ::close(pipeFds[0]);
            return false;
        }
        QByteArray number;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(pipeFds[0]);
        if (number.isEmpty())
            return false;
        ::setenv("DISPLAY", (":" + number).constData(), 1);

        m_file.setFileName(m_dir.filePath(QStringLiteral("Xvfb_screen0")));
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_map = m_file.map(0, m_file.size());
        if (!m_map || m_file.size() < 100)
            return false;
        // The file is an XWD dump: a header of big-endian words, a colour
        // map, then the pixels, 32 bits each.
        auto word = [this](int i) { return qFromBigEndian<quint32>(m_map + 4 * i); };
        m_bytesPerLine = int(word(12));
        m_width = int(word(4));
        m_height = int(word(5));
        m_offset = qint64(word(0)) + qint64(word(19)) * 12;
        return word(11) == 32 && m_offset + qint64(m_bytesPerLine) * m_height <= m_file.size();
    }

    quint32 pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return 0;
        return qFromLittleEndian<quint32>(m_map + m_offset + qint64(y) * m_bytesPerLine + 4 * x) & 0xffffff;
    }

    // Paints the root window `background` (0xRRGGBB) and gives it a cross
    // pointer, whose hot spot is its centre: the rows just above the hot
    // spot then show the pointer and nothing else of what lies below it.
    static void prepareRoot(Display *display, quint32 background)
    {
        const Window root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, background);
        XClearWindow(display, root);
        XDefineCursor(display, root, XCreateFontCursor(display, XC_crosshair));
        XSync(display, False);
    }

    // Whether the server draws a pointer with its hot spot at `hotSpot`, on
    // a root prepared as above.
    bool pointerDrawnAt(const QPoint &hotSpot, quint32 background) const
    {
        for (int y = hotSpot.y() - 6; y < hotSpot.y(); ++y)
            for (int x = hotSpot.x() - 6; x <= hotSpot.x() + 6; ++x)
                if (pixel(x, y) != background)
                    return true;
        return false;
    }

private:
    QTemporaryDir m_dir;
    QFile m_file;
    const uchar *m_map = nullptr;
    pid_t m_pid = -1;
    qint64 m_offset = 0;
    int m_bytesPerLine = 0;
    int m_width = 0;
    int m_height = 0;
};
