#pragma once

// The 53 hot keys as a first start writes them to helper.ini's group
// "shortCut", in the order they are registered: each key's name there, its
// default sequence and whether it keeps acting in mouse mode. Written out
// here, apart from the program's own table, so that a wrong default there
// fails the tests that start from these.

#include <QStringList>
#include <QVector>

namespace HotKeyDefaults {

struct Key
{
    const char *name;
    const char *sequence;
    bool onInMouseMode;
};

inline const QVector<Key> &keys()
{
    static const QVector<Key> table = {
        {"altSpace", "Alt+Space", true},     {"ctrlAltEnter", "Ctrl+Alt+Enter", false},
        {"shiftEnter", "Shift+Enter", true}, {"altEnter", "Alt+Enter", true},
        {"ctrlS", "Ctrl+S", false},          {"ctrlO", "Ctrl+O", false},
        {"altX", "Alt+X", true},             {"altP", "Alt+P", false},
        {"altF", "Alt+F", false},            {"altO", "Alt+O", false},
        {"altZ", "Alt+Z", false},            {"altY", "Alt+Y", false},
        {"altC", "Alt+C", false},            {"altV", "Alt+V", false},
        {"altR", "Alt+R", false},            {"ctrlAltV", "Ctrl+Alt+V", false},
        {"altM", "Alt+M", false},            {"ctrlB", "Ctrl+B", true},
        {"altL", "Alt+L", false},            {"altA", "Alt+A", false},
        {"altF1", "Alt+F1", false},          {"altF2", "Alt+F2", false},
        {"altF3", "Alt+F3", false},          {"ctrlAltC", "Ctrl+Alt+C", false},
        {"ctrlAltE", "Ctrl+Alt+E", true},    {"ctrlAltM", "Ctrl+Alt+M", true},
        {"altE", "Alt+E", false},            {"altD", "Alt+D", false},
        {"altN", "Alt+N", false},            {"altS", "Alt+S", false},
        {"altB", "Alt+B", false},            {"altQ", "Alt+Q", true},
        {"ctrlAltA", "Ctrl+Alt+A", false},   {"altG", "Alt+G", false},
        {"altH", "Alt+H", false},            {"altT", "Alt+T", false},
        {"ctrlAltD", "Ctrl+Alt+D", false},   {"altUp", "Alt+Up", false},
        {"altDown", "Alt+Down", false},      {"ctrlM", "Ctrl+M", true},
        {"ctrlAltF", "Ctrl+Alt+F", false},   {"shiftUp", "Shift+Up", false},
        {"shiftDown", "Shift+Down", false},  {"alt1", "Alt+1", false},
        {"alt2", "Alt+2", false},            {"alt3", "Alt+3", false},
        {"alt4", "Alt+4", false},            {"alt5", "Alt+5", false},
        {"alt6", "Alt+6", false},            {"alt7", "Alt+7", false},
        {"alt8", "Alt+8", false},            {"alt9", "Alt+9", false},
        {"alt0", "Alt+0", false},
    };
    return table;
}

inline QStringList names()
{
    QStringList names;
    for (const Key &key : keys())
        names << QLatin1String(key.name);
    return names;
}

// The default sequences of the keys that stay on in mouse mode, or of the
// others, in their order.
inline QStringList defaultSequences(bool onInMouseMode)
{
    QStringList sequences;
    for (const Key &key : keys()) {
        if (key.onInMouseMode == onInMouseMode)
            sequences << QLatin1String(key.sequence);
    }
    return sequences;
}

} // namespace HotKeyDefaults
