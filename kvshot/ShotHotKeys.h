#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>

class QxtGlobalShortcut;

// The tool's eight global hot keys. Keys that another program of the suite
// has as its own are left alone; a key that a foreign program already holds
// stays absent, and failedKeys() names it so the user can be told.
class ShotHotKeys : public QObject
{
    Q_OBJECT

public:
    explicit ShotHotKeys(QObject *parent = nullptr);

    // Holds every key but those in `leftAlone`, which it lets go; a key no
    // longer left alone is taken (again).
    void holdAllBut(const QList<QKeySequence> &leftAlone);

    // The key text of every hot key that could not be taken.
    QStringList failedKeys() const;
    // The key text of every hot key held now.
    QStringList heldKeys() const;

signals:
    // One of the identifiers 101 to 108.
    void activated(int id);

private:
    struct Key
    {
        int id;
        QString text;
        QxtGlobalShortcut *shortcut = nullptr; // null while not held
        bool failed = false;
    };
    QList<Key> m_keys;
};
