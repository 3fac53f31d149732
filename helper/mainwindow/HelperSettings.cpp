#include "HelperSettings.h"

#include "CanvasResources.h"
#include "HelperIni.h"
#include "HotKeyTable.h"
#include "PenTypes.h"
#include "SafeSave.h"
#include "ProcessTools.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

namespace {

// A folder of its own for the settings object to read or write one file in,
// removed with this object. All of them lie in one folder of the user's
// (the runtime folder, else the cache), never in the shared temp folder,
// each named after the process that made it; what a process that is gone
// (killed while it read or wrote its settings) left there is removed by
// the next one, so nothing piles up.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        QString folder = SingleInstance::runtimeFolder(nullptr);
        folder = folder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/helper/scratch")
            : folder + QStringLiteral("/helper-settings");
        if (QDir().mkpath(folder)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            removeStale(folder);
        }
        m_dir = std::make_unique<QTemporaryDir>(
            folder + QStringLiteral("/%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    }

    bool isValid() const { return m_dir->isValid(); }
    QString errorString() const { return m_dir->errorString(); }
    QString filePath(const QString &name) const { return m_dir->filePath(name); }

private:
    static void removeStale(const QString &folder)
    {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            bool named = false;
            const pid_t owner = pid_t(entry.fileName().section(QLatin1Char('-'), 0, 0).toLongLong(&named));
            if (!named || !ProcessTools::isAlive(owner))
                QDir(entry.absoluteFilePath()).removeRecursively();
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// The checks of the rows: each turns a text of the file into its value.

template <int Min, int Max>
QVariant integerIn(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= Min && value <= Max ? QVariant(value) : QVariant();
}

QVariant trueOrFalse(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    return QVariant();
}

// A pen colour; its alpha is a setting of its own.
QVariant penColour(const QString &text)
{
    if (!QColor::isValidColor(text.trimmed()))
        return QVariant();
    QColor colour(text.trimmed());
    colour.setAlpha(255);
    return colour;
}

// "transparent" or the name of a board colour, kept as written.
QVariant board(const QString &text)
{
    return QColor::isValidColor(text.trimmed()) ? QVariant(text.trimmed()) : QVariant();
}

// A pen type that draws; a picture or a stamp is placed once and never
// drawn with, so it is no pen to start with ("loadImage" among them).
QVariant drawingPen(const QString &text)
{
    return PenTypes::penTypeInfo(text).shapeId >= 0 ? QVariant(text) : QVariant();
}

// A built-in cursor picture ("pen0.png") or a picture file of the user's.
QVariant cursorPicture(const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    initCanvasResources();
    const bool builtIn = !text.contains(QLatin1Char('/')) && QFile::exists(QStringLiteral(":/res/mouse/") + text);
    return builtIn || QFileInfo(text).isAbsolute() ? QVariant(text) : QVariant();
}

// One key with its modifiers; an empty text is a hot key switched off.
QVariant oneKey(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::NativeText);
    if (sequence.count() != 1)
        return QVariant();
    const int key = sequence[0] & ~int(Qt::KeyboardModifierMask);
    return key != 0 && key != Qt::Key_unknown ? QVariant(text.trimmed()) : QVariant();
}

constexpr const char *kOptions = HelperIni::optionsGroup;
constexpr const char *kHotKeys = HelperIni::hotKeysGroup;

// The largest file read: helper.ini holds some 70 short lines.
constexpr qint64 kMaxFileSize = 1 << 20;

// Whether the bytes are UTF-8 text without control characters other than
// line ends and tabs.
bool isText(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

QString settingsKey(const HelperSettings::Row &row)
{
    return QLatin1String(row.group) + QLatin1Char('/') + QLatin1String(row.key);
}

} // namespace

const QVector<HelperSettings::Row> &HelperSettings::rows()
{
    static const QVector<Row> options = {
        {kOptions, SettingKey::currentMenuId.key(), 0, &integerIn<0, 2>},
        {kOptions, SettingKey::penType.key(), QStringLiteral("penPath"), &drawingPen},
        {kOptions, SettingKey::penColor.key(), QColor(Qt::red), &penColour},
        {kOptions, SettingKey::penSize.key(), 5, &integerIn<1, 70>},
        {kOptions, SettingKey::penAlpha.key(), 255, &integerIn<30, 255>},
        {kOptions, SettingKey::bgColor.key(), QStringLiteral("transparent"), &board},
        {kOptions, SettingKey::trackSavetime.key(), 500, &integerIn<1, 60000>},
        {kOptions, SettingKey::mouseSize.key(), 30, &integerIn<20, 300>},
        {kOptions, SettingKey::mouseType.key(), QStringLiteral("pen0.png"), &cursorPicture},
        {kOptions, SettingKey::isHollow.key(), true, &trueOrFalse},
        {kOptions, SettingKey::isLockMenu.key(), false, &trueOrFalse},
        {kOptions, SettingKey::isAutoRun.key(), true, &trueOrFalse},
        {kOptions, SettingKey::isToDesk.key(), false, &trueOrFalse},
        {kOptions, SettingKey::isMouseFollow.key(), true, &trueOrFalse},
    };
    static const QVector<Row> table = [] {
        QVector<Row> rows = options;
        for (const HotKeyRow &key : HotKeyTable::rows())
            rows.append({kHotKeys, key.name, QString::fromLatin1(key.sequence), &oneKey, key.onInMouseMode});
        return rows;
    }();
    return table;
}

QString HelperSettings::defaultPath()
{
    return HelperIni::path();
}

HelperSettings::HelperSettings(QString path)
    : m_path(std::move(path))
{
    for (const Row &r : rows())
        m_values.insert(QLatin1String(r.key), r.fallback);
}

void HelperSettings::load()
{
    for (const Row &r : rows())
        m_values.insert(QLatin1String(r.key), r.fallback);
    m_lacksHotKeys = true;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return;
    const QByteArray bytes = file.read(kMaxFileSize);
    // Parsed from a copy of its own: the settings object would take a file
    // it read before as unchanged when its size and time stayed the same.
    const ScratchFolder scratch;
    const QString copy = scratch.filePath(QStringLiteral("helper.ini"));
    if (!scratch.isValid() || !SafeSave::write(copy, bytes))
        return;
    QSettings ini(copy, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    m_lacksHotKeys = !ini.childGroups().contains(QLatin1String(kHotKeys));
    bool damaged = ini.status() == QSettings::FormatError || !isText(bytes);
    QStringList missingHotKeys;
    for (const Row &r : rows()) {
        const QVariant stored = ini.value(settingsKey(r));
        if (!stored.isValid()) {
            if (!m_lacksHotKeys && qstrcmp(r.group, kHotKeys) == 0)
                missingHotKeys << QLatin1String(r.key);
            continue;
        }
        const QVariant checked = stored.type() == QVariant::StringList ? QVariant() : r.check(stored.toString());
        if (checked.isValid())
            m_values.insert(QLatin1String(r.key), checked);
        else
            damaged = true;
    }
    // A hot key left out of a sound file's group was switched off there; in
    // a damaged file it may just be lost, and keeps its default.
    if (!damaged) {
        for (const QString &key : qAsConst(missingHotKeys))
            m_values.insert(key, QString());
    }
}

bool HelperSettings::save(QString *error) const
{
    // The settings object writes the text; the file is replaced in one step.
    const ScratchFolder scratch;
    if (!scratch.isValid()) {
        if (error)
            *error = scratch.errorString();
        return false;
    }
    const QString text = scratch.filePath(QStringLiteral("helper.ini"));
    {
        QSettings ini(text, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        for (const Row &r : rows()) {
            const QVariant v = value(QLatin1String(r.key));
            ini.setValue(settingsKey(r), v.type() == QVariant::Color ? QVariant(v.value<QColor>().name()) : v);
        }
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("the settings could not be written");
            return false;
        }
    }
    QFile written(text);
    if (!written.open(QIODevice::ReadOnly)) {
        if (error)
            *error = written.errorString();
        return false;
    }
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(QFileInfo(m_path).absolutePath());
        return false;
    }
    return SafeSave::write(m_path, written.readAll(), error);
}

const HelperSettings::Row *HelperSettings::row(const QString &key)
{
    for (const Row &r : rows()) {
        if (key == QLatin1String(r.key))
            return &r;
    }
    qWarning("helper.ini has no key %s", qPrintable(key));
    return nullptr;
}

QVariant HelperSettings::value(const QString &key) const
{
    return row(key) ? m_values.value(key) : QVariant();
}

int HelperSettings::integer(const HelperSetting &key) const
{
    return value(QLatin1String(key.key())).toInt();
}

bool HelperSettings::flag(const HelperSetting &key) const
{
    return value(QLatin1String(key.key())).toBool();
}

QString HelperSettings::text(const HelperSetting &key) const
{
    return value(QLatin1String(key.key())).toString();
}

QColor HelperSettings::colour(const HelperSetting &key) const
{
    return value(QLatin1String(key.key())).value<QColor>();
}

bool HelperSettings::setValue(const HelperSetting &key, const QVariant &value)
{
    return set(QLatin1String(key.key()), value);
}

QString HelperSettings::hotKey(const QString &name) const
{
    return hotKeys().contains(name) ? value(name).toString() : QString();
}

QKeySequence HelperSettings::keySequence(const QString &name) const
{
    return QKeySequence::fromString(hotKey(name), QKeySequence::NativeText);
}

bool HelperSettings::setHotKey(const QString &name, const QString &sequence)
{
    return hotKeys().contains(name) && set(name, sequence);
}

bool HelperSettings::set(const QString &key, const QVariant &value)
{
    const Row *r = row(key);
    if (!r)
        return false;
    const QString text = value.type() == QVariant::Color ? value.value<QColor>().name() : value.toString();
    const QVariant checked = r->check(text);
    if (!checked.isValid())
        return false;
    m_values.insert(key, checked);
    return true;
}

QStringList HelperSettings::hotKeys()
{
    QStringList names;
    for (const HotKeyRow &r : HotKeyTable::rows())
        names << QLatin1String(r.name);
    return names;
}

bool HelperSettings::staysOnInMouseMode(const QString &hotKey)
{
    const HotKeyRow *r = HotKeyTable::row(hotKey);
    return r && r->onInMouseMode;
}
