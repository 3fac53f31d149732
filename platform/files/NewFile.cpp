/*
 * Writes a file that must not exist yet by handing the bytes to an AsideFile and asking it to
 * place them under the target name, and clears the hidden leftovers such writes leave. write()
 * checks the name, then loops through create, write, sync and place. Only a CannotName answer goes
 * round the loop again, switched to the hidden way.
 */
#include "NewFile.h"

#include "AsideFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace NewFile {

Status write(const QString &path, const QByteArray &bytes, const QString &prefix, QString *error, Way way)
{
    struct stat st;
    // lstat rather than stat, so a dangling link also counts as a taken name. place() reports
    // Taken as well if a file appears under the name meanwhile.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return Exists;
    const QString folder = QFileInfo(path).absolutePath();
    for (;;) {
        AsideFile file;
        if (!file.create(folder, prefix, way, error))
            return Failed;
        file.write(bytes);
        // write() passes back no system reason, so the error is read from errorCode() instead.
        if (file.errorCode()) {
            if (error)
                *error = AsideFile::reason(file.errorCode());
            return Failed;
        }
        if (!file.sync(error))
            return Failed;
        switch (file.place(path, error)) {
        case AsideFile::Done:
            return Written;
        case AsideFile::Taken:
            return Exists;
        case AsideFile::CannotName:
            // Written again the hidden way; the unnamed file goes with it.
            way = Way::NamedBeside;
            continue;
        case AsideFile::Failed:
            return Failed;
        }
    }
}

int removeStale(const QString &folder, const QString &prefix)
{
    // Also the names of earlier versions, with a further "." and six.
    return AsideFile::removeStale(folder, QRegularExpression(QStringLiteral("^%1[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$")
                                                                 .arg(QRegularExpression::escape(prefix))));
}

} // namespace NewFile
