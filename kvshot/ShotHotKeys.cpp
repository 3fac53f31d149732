#include "ShotHotKeys.h"

#include <QKeySequence>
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
    for (const HotKeyEntry &entry : hotKeyTable) {
        const QString keys = QString::fromLatin1(entry.keys);
        auto *shortcut = new QxtGlobalShortcut(this);
        if (!shortcut->setShortcut(QKeySequence(keys))) {
            m_failed.append(keys);
            delete shortcut;
            continue;
        }
        const int id = entry.id;
        connect(shortcut, &QxtGlobalShortcut::activated, this, [this, id] { emit activated(id); });
    }
}
