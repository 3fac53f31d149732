#include "SuiteHotKeys.h"

#include <HelperIni.h>
#include <RegularFile.h>
#include <SingleInstance.h>

#include <QFileSystemWatcher>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The key helper's single-instance guard is held under.
const QString helperKey = QStringLiteral("helper");

// helper.ini holds some 70 short lines.
constexpr qint64 maxSettingsSize = 1 << 20;

} // namespace

SuiteHotKeys::SuiteHotKeys(QObject *parent)
    : QObject(parent)
{
    // helper's guard is a lock file in the runtime folder: it appears when a
    // helper starts and goes when it ends.
    // The file is made before its owner is written into it: a look once
    // more a moment later sees a guard that was just being taken.
    const QString folder = SingleInstance::runtimeFolder(nullptr);
    if (!folder.isEmpty()) {
        m_watcher = new QFileSystemWatcher({folder}, this);
        auto *again = new QTimer(this);
        again->setSingleShot(true);
        again->setInterval(100);
        connect(again, &QTimer::timeout, this, &SuiteHotKeys::changed);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this, again] {
            emit changed();
            again->start();
        });
    }
}

QList<QKeySequence> SuiteHotKeys::helpersKeys() const
{
    if (!SingleInstance::isHeldElsewhere(helperKey))
        return {};
    return keysInSettings();
}

QList<QKeySequence> SuiteHotKeys::keysInSettings()
{
    QByteArray bytes;
    if (RegularFile::read(HelperIni::path(), maxSettingsSize, &bytes) != RegularFile::Ok)
        return {};
    // Read from a copy, as helper reads it: the settings object is never
    // opened on a path another program named.
    QTemporaryDir scratch;
    QFile copy(scratch.filePath(QStringLiteral("helper.ini")));
    if (!scratch.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
        return {};
    copy.close();
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QLatin1String(HelperIni::hotKeysGroup));
    QList<QKeySequence> keys;
    for (const QString &name : ini.childKeys()) {
        const QKeySequence key = QKeySequence::fromString(ini.value(name).toString().trimmed(), QKeySequence::NativeText);
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}
