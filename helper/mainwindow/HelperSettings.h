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
// "shortCut", one row per key in HelperSettings.cpp. Every value read is
// checked against its row: a value that is missing or bad takes the row's
// default and costs no other value. A hot key missing from a "shortCut"
// group that is there is switched off (an empty sequence), unless the file
// is damaged (unreadable lines, a bad value, or bytes that are no text):
// then it keeps its default, so a damaged file never loses the hot keys.
// The values live here between loading and saving; the window reads and
// changes them through the accessors.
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

    int integer(const QString &key) const;
    bool flag(const QString &key) const;
    QString text(const QString &key) const;
    QColor colour(const QString &key) const;
    QKeySequence keySequence(const QString &key) const;
    // Takes a value that passes the key's check; false keeps the old one.
    bool setValue(const QString &key, const QVariant &value);

    // The hot keys' names in the order they are registered.
    static QStringList hotKeys();
    static bool staysOnInMouseMode(const QString &hotKey);

private:
    static const Row *row(const QString &key);
    QVariant value(const QString &key) const;

    QString m_path;
    QHash<QString, QVariant> m_values;
    bool m_lacksHotKeys = true;
};
