/*
 * Reads and writes the magnifier's key=value settings file. load parses a size-limited regular
 * file into a sorted map, taking keys only from the part before any group or from "[General]".
 * save writes that whole map back under one "[General]" header through SafeSave, so keys that were
 * loaded but never set again stay in the file.
 */
#include "MagnifierSettings.h"

#include "RegularFile.h"
#include "SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A few hundred bytes are written; anything near this is no such file.
constexpr qint64 kMaxFileSize = 64 * 1024;

const QLatin1String kGroup("[General]");

} // namespace

QString MagnifierSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/helper/settings.ini");
}

MagnifierSettings::MagnifierSettings(QString path)
    : m_path(std::move(path))
{
}

void MagnifierSettings::load()
{
    // Cleared first, so a failed read leaves no values from an earlier load.
    m_values.clear();
    QByteArray bytes;
    if (RegularFile::read(m_path, kMaxFileSize, &bytes) != RegularFile::Ok)
        return;
    // Keys outside any group, or in "[General]"; other groups are not ours.
    bool ours = true;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches reading on or off, so a later "[General]" after another
            // group turns keys back on.
            ours = (line == kGroup);
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // A line without '=', or one that starts with it and so has no key, is skipped.
        if (!ours || equals <= 0)
            continue;
        // For example "zoom_factor = 2.5" gives the key "zoom_factor" and the value "2.5"; for a
        // duplicate key the last line wins.
        m_values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

bool MagnifierSettings::save(QString *error) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    QByteArray bytes = QByteArray(kGroup.data()) + '\n';
    // QMap iterates in key order, so the file comes out sorted by key, not in the order it was
    // read.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        bytes += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    return SafeSave::write(m_path, bytes, error);
}
