#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QRegularExpression;

// A file written aside and then put in place, so that it appears whole
// under its name or not at all; the one way the suite's programs write one.
//
// The bytes go to an unnamed file in the target's folder where the file
// system has them: a kill at any moment leaves nothing there. Where it has
// none (FAT on a USB stick, some network mounts), they go to a hidden file
// beside the target, named by the caller's prefix and six letters or
// digits, locked while it is written so that removeStale() elsewhere does
// not take it for one that a kill left; a kill leaves that file behind.
//
// Every write goes straight to the system, all of it or until the system
// refuses, and the system's reason is kept: Qt's own file device reports a
// short write without one.
//
//   AsideFile file;
//   if (!file.create(folder, prefix, AsideFile::Way::Unnamed, &why)) ...
//   file.write(bytes); ... file.errorCode() ...
//   if (!file.sync(&why) || !file.replace(target, &why)) ...
class AsideFile : public QIODevice
{
public:
    enum class Way {
        Unnamed,     // an unnamed file where the file system has them, else a hidden one
        NamedBeside, // always the hidden file; for tests of that way
    };
    enum Placed {
        Done,
        Taken,      // a file (or link) has the name; it is left as it is
        CannotName, // an unnamed file this process may not give a name; write it the hidden way
        Failed,     // `error` holds the system's reason
    };

    AsideFile() = default;
    // Closes the file; a hidden one that was not put in place is removed.
    ~AsideFile() override;

    // Creates the file in `folder`; on failure `error` holds the system's
    // reason.
    bool create(const QString &folder, const QString &prefix, Way way, QString *error = nullptr);
    int handle() const { return m_fd; }
    // The system's error of a write that failed, 0 while none did.
    int errorCode() const { return m_error; }

    // The bytes written are on disk, so that a crash once the file has its
    // name does not leave it empty.
    bool sync(QString *error = nullptr);
    // Gives the file the name `target`, in place of the file that had it.
    bool replace(const QString &target, QString *error = nullptr);
    // Gives the file the name `target` only if no file or link has it.
    Placed place(const QString &target, QString *error = nullptr);

    // Removes the regular files of `folder` whose whole names `ours` matches
    // and that no process holds locked: left by a writer that was killed.
    // Returns how many went.
    static int removeStale(const QString &folder, const QRegularExpression &ours);
    // The system's reason for an error code, as the programs show it.
    static QString reason(int code);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool createNamed(QString *error);
    int giveName(const QByteArray &name);
    QByteArray randomName() const;
    void closeFile();

    int m_fd = -1;
    int m_error = 0;
    QByteArray m_folder;
    QByteArray m_prefix;
    // The hidden file's name; empty for an unnamed file and once the file
    // is in place.
    QByteArray m_name;
};
