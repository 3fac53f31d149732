#pragma once

#include <QMap>
#include <QString>

// The magnifier's "settings.ini": one key=value a line in the group
// "[General]", as an ini file without groups is written. Read from a regular
// file only and within a small limit; written whole through SafeSave, with
// any key it does not know kept.
class MagnifierSettings
{
public:
    // "settings.ini" in helper's folder of the user's configuration
    // folder, where its other settings live.
    static QString defaultPath();

    explicit MagnifierSettings(QString path);

    const QString &path() const { return m_path; }

    // A file missing, unreadable or not a regular file leaves no values.
    void load();
    // Makes the folder when needed; false with the reason.
    bool save(QString *error = nullptr) const;

    // The text stored for the key, null when there is none.
    QString value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QString &text) { m_values.insert(key, text); }

private:
    QString m_path;
    QMap<QString, QString> m_values;
};
