#include "ScreenPicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace {

// The segment of one picture, released with the image that shows it.
struct SharedPicture
{
    Display *display = nullptr;
    XImage *image = nullptr;
    XShmSegmentInfo segment = {};

    ~SharedPicture()
    {
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char *>(-1))
            shmdt(segment.shmaddr);
        if (image) {
            image->data = nullptr; // the segment's, not malloc's
            XDestroyImage(image);
        }
    }
};

void release(void *picture)
{
    delete static_cast<SharedPicture *>(picture);
}

// X errors of the requests below (a server that refuses to share memory
// with a client elsewhere) are noted, never fatal.
bool failed = false;
int noteError(Display *, XErrorEvent *)
{
    failed = true;
    return 0;
}

QImage grabShared(const QRect &area)
{
    Display *display = QX11Info::display();
    if (!display || !XShmQueryExtension(display))
        return QImage();
    const int screen = DefaultScreen(display);
    if (!QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)).contains(area))
        return QImage();
    Visual *visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (depth != 24 || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return QImage();

    auto *picture = new SharedPicture;
    picture->display = display;
    picture->image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &picture->segment,
                                     unsigned(area.width()), unsigned(area.height()));
    if (!picture->image || picture->image->bits_per_pixel != 32 || picture->image->byte_order != LSBFirst) {
        delete picture;
        return QImage();
    }
    const size_t bytes = size_t(picture->image->bytes_per_line) * size_t(picture->image->height);
    picture->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (picture->segment.shmid < 0) {
        delete picture;
        return QImage();
    }
    picture->segment.shmaddr = static_cast<char *>(shmat(picture->segment.shmid, nullptr, 0));
    // Marked for removal at once: it goes when the last user detaches, also
    // when this process dies.
    shmctl(picture->segment.shmid, IPC_RMID, nullptr);
    if (picture->segment.shmaddr == reinterpret_cast<char *>(-1)) {
        delete picture;
        return QImage();
    }
    picture->image->data = picture->segment.shmaddr;
    // This process's side of the segment is mapped in one call, not page by
    // page as the pixels are touched below (a kernel without it maps them
    // as before).
    madvise(picture->segment.shmaddr, bytes, MADV_POPULATE_WRITE);
    XSync(display, False);
    failed = false;
    XErrorHandler previous = XSetErrorHandler(noteError);
    bool read = XShmAttach(display, &picture->segment);
    XSync(display, False);
    if (read && !failed) {
        read = XShmGetImage(display, RootWindow(display, screen), picture->image, area.x(), area.y(), AllPlanes);
        // The server has written the pixels; it needs the segment no more.
        XShmDetach(display, &picture->segment);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!read || failed) {
        delete picture;
        return QImage();
    }

    // X leaves the unused top byte of a pixel zero; Format_RGB32 has it 0xff.
    // Two pixels at a time: the segment is page-aligned, and a row of 32-bit
    // pixels holds whole pixels.
    auto *pairs = reinterpret_cast<quint64 *>(picture->segment.shmaddr);
    const size_t pairCount = bytes / 8;
    for (size_t i = 0; i < pairCount; ++i)
        pairs[i] |= 0xff000000ff000000ull;
    if (bytes % 8)
        reinterpret_cast<quint32 *>(picture->segment.shmaddr)[bytes / 4 - 1] |= 0xff000000u;
    return QImage(reinterpret_cast<uchar *>(picture->segment.shmaddr), area.width(), area.height(),
                  picture->image->bytes_per_line, QImage::Format_RGB32, release, picture);
}

} // namespace

namespace ScreenPicture {

QImage grab(const QRect &area)
{
    if (area.isEmpty())
        return QImage();
    if (QX11Info::isPlatformX11()) {
        const QImage shared = grabShared(area);
        if (!shared.isNull())
            return shared;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    // Qt takes logical coordinates on the root window.
    const qreal ratio = screen->devicePixelRatio();
    const QRect logical(QPointF(area.topLeft() / ratio).toPoint(), QSizeF(area.size() / ratio).toSize());
    return screen->grabWindow(0, logical.x(), logical.y(), logical.width(), logical.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QPixmap grabPixmap(const QRect &area)
{
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    const qreal ratio = screen->devicePixelRatio();
    QImage picture = grab(QRect((QPointF(area.topLeft()) * ratio).toPoint(), area.size() * ratio));
    if (picture.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(std::move(picture));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace ScreenPicture
