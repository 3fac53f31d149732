#pragma once

#include <QString>
#include <QVector>

// helper's global hot keys, one row per key: its name in helper.ini's
// "shortCut" group and in the window's actions, its default sequence,
// whether it keeps acting in mouse mode (the others are released then, so
// that other programs get them), its caption in the settings centre (empty
// for a key the settings centre does not show) and the name of the window's
// action it runs. The rows are in the order the keys are registered.
struct HotKeyRow
{
    const char *name;
    const char *sequence;
    bool onInMouseMode;
    const char *label;
    const char *action;
};

class HotKeyTable
{
public:
    static const QVector<HotKeyRow> &rows();
    // The row of that name, or null.
    static const HotKeyRow *row(const QString &name);
    // The default sequence of the key of that name ("Alt+Space").
    static QString sequence(const char *name);
    // The text with every "{name}" of a hot key replaced by its default
    // sequence, and every "{name:spaced}" by that sequence as the help texts
    // write it, its parts spaced and the arrow keys drawn: "启动画笔（{altSpace}）"
    // becomes "启动画笔（Alt+Space）", "撤消（{altZ:spaced}）" "撤消（Alt + Z）" and
    // "{altUp:spaced}" "Alt + ↑".
    static QString named(const char *text);
};
