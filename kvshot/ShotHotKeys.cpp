/*
 * Keeps the eight table entries as Key records that start unheld. holdAllBut() grabs each one
 * through its own QxtGlobalShortcut unless told to leave it alone, and each grabbed key re-emits
 * its table id through activated(). failedKeys() and heldKeys() report what the holdAllBut() calls
 * so far left behind.
 */
#include "ShotHotKeys.h"

#include <QxtGlobalShortcut.h>

namespace {

struct HotKeyEntry
{
    int id;
    const char *keys;
};

const HotKeyEntry hotKeyTable[] = {
    {101, "Alt+X"}, {102, "Alt+Q"},      {103, "Alt+A"}, {104, "Alt+D"},
    {105, "Alt+S"}, {106, "Ctrl+Alt+X"}, {107, "Alt+P"}, {108, "Alt+C"},
};

} // namespace

ShotHotKeys::ShotHotKeys(QObject *parent)
    : QObject(parent)
{
    for (const HotKeyEntry &entry : hotKeyTable)
        m_keys.append({entry.id, QString::fromLatin1(entry.keys)});
}

void ShotHotKeys::holdAllBut(const QList<QKeySequence> &leftAlone)
{
    for (Key &key : m_keys) {
        const QKeySequence sequence(key.text);
        // A key left alone is let go and its failure forgotten, so failedKeys() names only keys
        // that were tried.
        if (leftAlone.contains(sequence)) {
            delete key.shortcut;
            key.shortcut = nullptr;
            key.failed = false;
            continue;
        }
        if (key.shortcut)
            continue;
        auto *shortcut = new QxtGlobalShortcut(this);
        // On a failed grab the key stays null, so the next holdAllBut() tries it again.
        key.failed = !shortcut->setShortcut(sequence);
        if (key.failed) {
            delete shortcut;
            continue;
        }
        const int id = key.id;
        connect(shortcut, &QxtGlobalShortcut::activated, this, [this, id] { emit activated(id); });
        key.shortcut = shortcut;
    }
}

QStringList ShotHotKeys::failedKeys() const
{
    QStringList failed;
    for (const Key &key : m_keys) {
        if (key.failed)
            failed << key.text;
    }
    return failed;
}

QStringList ShotHotKeys::heldKeys() const
{
    QStringList held;
    for (const Key &key : m_keys) {
        if (key.shortcut)
            held << key.text;
    }
    return held;
}
