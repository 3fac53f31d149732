#pragma once

#include <QColor>
#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// helper.ini, the window's settings file: its options in the group
// "HelperSettings" and the key sequences of the global hot keys in the group
// "shortCut", one row per option in HelperSettings.cpp and one per hot key
// in HotKeyTable.cpp. Every value read is
// checked against its row: a value that is missing or bad takes the row's
// default and costs no other value. A hot key missing from a "shortCut"
// group that is there is switched off (an empty sequence), unless the file
// is damaged (unreadable lines, a bad value, or bytes that are no text):
// then it keeps its default, so a damaged file never loses the hot keys.
// The values live here between loading and saving; the window reads and
// changes them through the accessors, each key named by its HelperSetting.
//
// A key of helper.ini. Options are named by the constants of SettingKey, so
// that a misspelt one does not compile; a hot key by its row's name.
class HelperSetting
{
public:
    constexpr explicit HelperSetting(const char *key)
        : m_key(key)
    {
    }
    constexpr const char *key() const { return m_key; }

private:
    const char *m_key;
};

// The options of the group "HelperSettings", one constant per key.
namespace SettingKey {
constexpr HelperSetting currentMenuId("currentMenuId");
constexpr HelperSetting penType("_penType");
constexpr HelperSetting penColor("_penColor");
constexpr HelperSetting penSize("_penSize");
constexpr HelperSetting penAlpha("_penAlpha");
constexpr HelperSetting bgColor("_bgColor");
constexpr HelperSetting trackSavetime("_trackSavetime");
constexpr HelperSetting mouseSize("_mouseSize");
constexpr HelperSetting mouseType("_mouseType");
constexpr HelperSetting isHollow("_isHollow");
constexpr HelperSetting isLockMenu("_isLockMenu");
constexpr HelperSetting isAutoRun("_isAutoRun");
constexpr HelperSetting isToDesk("_isToDesk");
constexpr HelperSetting isMouseFollow("_isMouseFollow");
} // namespace SettingKey

class HelperSettings
{
public:
    // The value a text of the file stands for, or an invalid QVariant when
    // the text is no such value.
    using Check = QVariant (*)(const QString &text);

    struct Row
    {
        const char *group;
        const char *key;
        QVariant fallback;
        Check check;
        // Hot keys: the key keeps acting in mouse mode (the others are
        // released then, so that other programs get them).
        bool onInMouseMode = false;
    };

    static const QVector<Row> &rows();
    // The user's documents folder + "/helper/helper.ini".
    static QString defaultPath();

    explicit HelperSettings(QString path = defaultPath());

    const QString &path() const { return m_path; }

    // Reads the file; without one, every value is its default.
    void load();
    // Whether the file read lacked the hot keys (or was not there), so that
    // they are written out at start.
    bool lacksHotKeys() const { return m_lacksHotKeys; }
    // Writes every value; the file is replaced only once the new one is
    // whole, so a failed or interrupted save leaves the old file. False
    // with the reason.
    bool save(QString *error = nullptr) const;

    int integer(const HelperSetting &key) const;
    bool flag(const HelperSetting &key) const;
    QString text(const HelperSetting &key) const;
    QColor colour(const HelperSetting &key) const;
    // Takes a value that passes the key's check; false keeps the old one.
    bool setValue(const HelperSetting &key, const QVariant &value);
    // A hot key's sequence by its name ("altSpace"): as written, and as a
    // sequence; setHotKey takes one that passes the check.
    QString hotKey(const QString &name) const;
    QKeySequence keySequence(const QString &name) const;
    bool setHotKey(const QString &name, const QString &sequence);

    // The hot keys' names in the order they are registered.
    static QStringList hotKeys();
    static bool staysOnInMouseMode(const QString &hotKey);

private:
    static const Row *row(const QString &key);
    QVariant value(const QString &key) const;
    bool set(const QString &key, const QVariant &value);

    QString m_path;
    QHash<QString, QVariant> m_values;
    bool m_lacksHotKeys = true;
};
