/*
 * Holds the one static table of global hot keys and answers lookups on it: a row or its default
 * sequence by name, and placeholder substitution in texts. rows builds the table on its first
 * call; row scans it in order, and sequence and named both go through that table. A name missing
 * from the table fails an assertion in debug builds; in release builds sequence gives an empty
 * string and named leaves the placeholder in place.
 */
#include "HotKeyTable.h"

#include <QStringList>

namespace {

// The two values of the onInMouseMode column, named so that each row reads at a glance.
constexpr bool kOn = true;   // stays on in mouse mode
constexpr bool kOff = false; // released in mouse mode

// "Ctrl+Alt+V" as "Ctrl + Alt + V", "Alt+Up" as "Alt + ↑".
QString spacedSequence(const char *sequence)
{
    // "Ctrl+Alt+V" splits into Ctrl, Alt, V, which are joined back with spaced plus signs.
    QStringList parts = QString::fromLatin1(sequence).split(QLatin1Char('+'));
    for (QString &part : parts) {
        // Only whole parts are swapped, so a part such as "PageUp" stays as written.
        if (part == QLatin1String("Up"))
            part = QStringLiteral("↑");
        else if (part == QLatin1String("Down"))
            part = QStringLiteral("↓");
    }
    return parts.join(QLatin1String(" + "));
}

} // namespace

const QVector<HotKeyRow> &HotKeyTable::rows()
{
    // A function-local static is built once, on first use, and never changes afterwards, so
    // pointers that row returns stay valid for the rest of the program.
    static const QVector<HotKeyRow> table = {
        {"altSpace", "Alt+Space", kOn, "助手开关：", "toggleMouseMode"},
        {"ctrlAltEnter", "Ctrl+Alt+Enter", kOff, "备用开关：", "toggleMouseMode"},
        {"shiftEnter", "Shift+Enter", kOn, "右键双击开关：", "toggleGlobalHook"},
        {"altEnter", "Alt+Enter", kOn, "隐藏到托盘：", "hideToTray"},
        {"ctrlS", "Ctrl+S", kOff, "保存文件：", "saveFileByKey"},
        {"ctrlO", "Ctrl+O", kOff, "打开文件：", "openFileDialog"},
        {"altX", "Alt+X", kOn, "截图开关：", "shotBtn"},
        {"altP", "Alt+P", kOff, " 全屏截图：", "saveFullScreenShot"},
        {"altF", "Alt+F", kOff, "选择操作：", "selectBtn"},
        {"altO", "Alt+O", kOff, "导入图片：", "importImages"},
        {"altZ", "Alt+Z", kOff, "撤消操作：", "undoBtn"},
        {"altY", "Alt+Y", kOff, "重复操作：", "redoBtn"},
        {"altC", "Alt+C", kOff, "复制操作：", "copyItems"},
        {"altV", "Alt+V", kOff, "粘贴操作：", "pasteShapes"},
        {"altR", "Alt+R", kOff, "旋转对象：", "rotateTool"},
        {"ctrlAltV", "Ctrl+Alt+V", kOff, "", "toggleDesktopLink"},
        {"altM", "Alt+M", kOff, "菜单切换：", "nextMenuType"},
        {"ctrlB", "Ctrl+B", kOn, "显示隐藏：", "toggleItemsVisible"},
        {"altL", "Alt+L", kOff, "菜单锁定：", "toggleLockMenu"},
        {"altA", "Alt+A", kOff, "全选操作：", "selectAll"},
        {"altF1", "Alt+F1", kOff, "助手模式：", "transparentBoard"},
        {"altF2", "Alt+F2", kOff, "白板模式：", "whiteBoard"},
        {"altF3", "Alt+F3", kOff, "黑板模式：", "blackBoard"},
        {"ctrlAltC", "Ctrl+Alt+C", kOff, "", "chooseBoardColor"},
        {"ctrlAltE", "Ctrl+Alt+E", kOn, "AI辅助考试：", "toggleAiExam"},
        {"ctrlAltM", "Ctrl+Alt+M", kOn, "全局鼠标：", "toggleBigCursor"},
        {"altE", "Alt+E", kOff, "橡 皮 擦：", "ruberBtn"},
        {"altD", "Alt+D", kOff, "清空画布：", "clearBtn"},
        {"altN", "Alt+N", kOff, "新建画布：", "addSceneBtn"},
        {"altS", "Alt+S", kOff, "设置中心：", "settingBtn"},
        {"altB", "Alt+B", kOff, "百 宝 箱：", "kvxBtn"},
        {"altQ", "Alt+Q", kOn, "关闭退出：", "closeBtn"},
        {"ctrlAltA", "Ctrl+Alt+A", kOff, "开机启动：", "toggleAutoRun"},
        {"altG", "Alt+G", kOff, "显示网格：", "toggleGrid"},
        {"altH", "Alt+H", kOff, "实心图形：", "toggleHollow"},
        {"altT", "Alt+T", kOff, "绘制梯形：", "trapezium"},
        {"ctrlAltD", "Ctrl+Alt+D", kOff, "虚线边框：", "toggleDashed"},
        {"altUp", "Alt+Up", kOff, "增加透明度：", "raisePenAlpha"},
        {"altDown", "Alt+Down", kOff, "减小透明度：", "lowerPenAlpha"},
        {"ctrlM", "Ctrl+M", kOn, "放 大 镜：", "toggleMagnifier"},
        {"ctrlAltF", "Ctrl+Alt+F", kOff, "", "toggleMouseFollow"},
        {"shiftUp", "Shift+Up", kOff, "鼠标加大：", "growCursor"},
        {"shiftDown", "Shift+Down", kOff, "鼠标减小：", "shrinkCursor"},
        {"alt1", "Alt+1", kOff, "换鼠标1：", "cursor1"},
        {"alt2", "Alt+2", kOff, "换鼠标2：", "cursor2"},
        {"alt3", "Alt+3", kOff, "换鼠标3：", "cursor3"},
        {"alt4", "Alt+4", kOff, "换鼠标4：", "cursor4"},
        {"alt5", "Alt+5", kOff, "换鼠标5：", "cursor5"},
        {"alt6", "Alt+6", kOff, "换鼠标6：", "cursor6"},
        {"alt7", "Alt+7", kOff, "换鼠标7：", "cursor7"},
        {"alt8", "Alt+8", kOff, "换鼠标8：", "cursor8"},
        {"alt9", "Alt+9", kOff, "换鼠标9：", "cursor9"},
        {"alt0", "Alt+0", kOff, "换鼠标 0：", "cursor0"},
    };
    return table;
}

const HotKeyRow *HotKeyTable::row(const QString &name)
{
    for (const HotKeyRow &r : rows()) {
        // Linear scan with an exact, case-sensitive match; the first row of that name wins.
        if (name == QLatin1String(r.name))
            return &r;
    }
    return nullptr;
}

QString HotKeyTable::sequence(const char *name)
{
    const HotKeyRow *r = row(QLatin1String(name));
    // Catches a misspelt name in debug builds; release builds fall through to the empty string.
    Q_ASSERT_X(r, "HotKeyTable::sequence", name);
    return r ? QLatin1String(r->sequence) : QString();
}

QString HotKeyTable::named(const char *text)
{
    QString named = QString::fromUtf8(text);
    for (const HotKeyRow &r : rows()) {
        // The closing brace belongs to each match, so "{altF}" never matches inside "{altF1}", and
        // each row replaces both its plain and its ":spaced" form.
        const QString placeholder = QLatin1Char('{') + QLatin1String(r.name);
        named.replace(placeholder + QLatin1Char('}'), QLatin1String(r.sequence));
        named.replace(placeholder + QLatin1String(":spaced}"), spacedSequence(r.sequence));
    }
    // Any brace left over trips this, including one that is not a placeholder at all, so texts
    // passed here hold braces only as hot key placeholders.
    Q_ASSERT_X(!named.contains(QLatin1Char('{')), "HotKeyTable::named", text);
    return named;
}
