/*
 * Reads and writes ShotSettings through a QSettings store built the same way in load(), save() and
 * filePath(). load() keeps a default wherever a stored value is missing or fails its check, and
 * save() writes all five values back.
 */
#include "ShotSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const char *const organisation = "kvshot";
const char *const application = "kvshot";


} // namespace

bool ShotSettings::isWidthText(const QString &text)
{
    if (!text.endsWith(QLatin1String("px")))
        return false;
    bool ok = false;
    // Only a whole number of pixels from 1 to 100 passes: "12px" gives 12, while "0px", "101px"
    // and "px" fail.
    const int value = text.chopped(2).toInt(&ok);
    return ok && value >= 1 && value <= 100;
}

ShotSettings ShotSettings::load()
{
    ShotSettings s;
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QString::fromLatin1(organisation), QString::fromLatin1(application));
    s.autoStart = settings.value(QStringLiteral("autoStart"), s.autoStart).toBool();
    s.floatWindow = settings.value(QStringLiteral("floatWindow"), s.floatWindow).toBool();
    s.apiKey = settings.value(QStringLiteral("apiKey")).toString();
    // The colour is stored by name; a name QColor cannot parse leaves the red default.
    const QColor colour(settings.value(QStringLiteral("defaultColor")).toString());
    if (colour.isValid())
        s.defaultColor = colour;
    const QString width = settings.value(QStringLiteral("defaultWidth")).toString();
    if (isWidthText(width))
        s.defaultWidth = width;
    return s;
}

void ShotSettings::save() const
{
    // Made private before the key is written, not after.
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening in Append mode creates the file if needed without emptying what is stored, so the
    // permissions can be set on a real file.
    if (file.open(QIODevice::Append))
        file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromLatin1(organisation), QString::fromLatin1(application));
    settings.setValue(QStringLiteral("autoStart"), autoStart);
    settings.setValue(QStringLiteral("floatWindow"), floatWindow);
    settings.setValue(QStringLiteral("apiKey"), apiKey);
    settings.setValue(QStringLiteral("defaultColor"), defaultColor.name());
    settings.setValue(QStringLiteral("defaultWidth"), defaultWidth);
    settings.sync();
    // The permissions are set once more on the file QSettings names after sync().
    QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

int ShotSettings::width() const
{
    // Strips "px" and parses the rest, so "4px" gives 4; text that is no number gives 0.
    return QString(defaultWidth).remove(QStringLiteral("px")).toInt();
}

QString ShotSettings::filePath()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QString::fromLatin1(organisation), QString::fromLatin1(application));
    return settings.fileName();
}
