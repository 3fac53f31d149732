#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A real, tiny file system (tmpfs) mounted for one test, so that saving on a
// full disk meets the kernel's own "No space left on device". Mounting needs
// root (or CAP_SYS_ADMIN); where it is refused, isMounted() is false and
// errorString() says why, for a QSKIP.
//
//   SmallTmpfs fs("16k");
//   if (!fs.isMounted()) QSKIP(qPrintable(fs.errorString()));
//   write the old file into fs.path(); QVERIFY(fs.fill());
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const QByteArray &size = "16k")
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder for the tmpfs");
            return;
        }
        const QByteArray options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_error = QStringLiteral("mounting a %1 tmpfs was refused (%2); this test needs root")
                          .arg(QString::fromLatin1(size), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free byte with a filler file ("filler"), so that the next
    // write of any size fails.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        while (::write(fd, page.constData(), size_t(page.size())) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Names in the file system other than the filler: what a save left behind.
    QStringList entries() const
    {
        QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

private:
    QTemporaryDir m_dir;
    QString m_error;
    bool m_mounted = false;
};
