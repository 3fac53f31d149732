#include "SuiteHotKeys.h"

#include <ProcessTools.h>

#include <QFileInfo>
#include <QKeySequence>
#include <QSettings>
#include <QStandardPaths>

QStringList SuiteHotKeys::notHelpers(const QStringList &keys)
{
    if (keys.isEmpty() || !ProcessTools::isRunning(QStringLiteral("helper")))
        return keys;
    QList<QKeySequence> helpers;
    for (const QString &text : helperKeys(helperSettingsPath()))
        helpers << QKeySequence::fromString(text, QKeySequence::NativeText);
    QStringList others;
    for (const QString &key : keys) {
        if (!helpers.contains(QKeySequence::fromString(key, QKeySequence::PortableText)))
            others << key;
    }
    return others;
}

QStringList SuiteHotKeys::helperKeys(const QString &path)
{
    // A settings object on a missing file would read as empty all the same,
    // but one on a folder or an unreadable file is best not made at all.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return {};
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QStringLiteral("shortCut"));
    QStringList found;
    for (const QString &name : ini.childKeys()) {
        const QString text = ini.value(name).toString().trimmed();
        if (!text.isEmpty())
            found << text;
    }
    return found;
}

QString SuiteHotKeys::helperSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/helper/helper.ini");
}
