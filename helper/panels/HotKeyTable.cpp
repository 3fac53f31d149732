#include "HotKeyTable.h"

namespace {

constexpr bool kOn = true;   // stays on in mouse mode
constexpr bool kOff = false; // released in mouse mode

} // namespace

const QVector<HotKeyRow> &HotKeyTable::rows()
{
    static const QVector<HotKeyRow> table = {
    {"altSpace", "Alt+Space", kOn, "助手开关："},
    {"ctrlAltEnter", "Ctrl+Alt+Enter", kOff, "备用开关："},
    {"shiftEnter", "Shift+Enter", kOn, "右键双击开关："},
    {"altEnter", "Alt+Enter", kOn, "隐藏到托盘："},
    {"ctrlS", "Ctrl+S", kOff, "保存文件："},
    {"ctrlO", "Ctrl+O", kOff, "打开文件："},
    {"altX", "Alt+X", kOn, "截图开关："},
    {"altP", "Alt+P", kOff, " 全屏截图："},
    {"altF", "Alt+F", kOff, "选择操作："},
    {"altO", "Alt+O", kOff, "导入图片："},
    {"altZ", "Alt+Z", kOff, "撤消操作："},
    {"altY", "Alt+Y", kOff, "重复操作："},
    {"altC", "Alt+C", kOff, "复制操作："},
    {"altV", "Alt+V", kOff, "粘贴操作："},
    {"altR", "Alt+R", kOff, "旋转对象："},
    {"ctrlAltV", "Ctrl+Alt+V", kOff, ""},
    {"altM", "Alt+M", kOff, "菜单切换："},
    {"ctrlB", "Ctrl+B", kOn, "显示隐藏："},
    {"altL", "Alt+L", kOff, "菜单锁定："},
    {"altA", "Alt+A", kOff, "全选操作："},
    {"altF1", "Alt+F1", kOff, "助手模式："},
    {"altF2", "Alt+F2", kOff, "白板模式："},
    {"altF3", "Alt+F3", kOff, "黑板模式："},
    {"ctrlAltC", "Ctrl+Alt+C", kOff, ""},
    {"ctrlAltE", "Ctrl+Alt+E", kOn, "AI辅助考试："},
    {"ctrlAltM", "Ctrl+Alt+M", kOn, "全局鼠标："},
    {"altE", "Alt+E", kOff, "橡 皮 擦："},
    {"altD", "Alt+D", kOff, "清空画布："},
    {"altN", "Alt+N", kOff, "新建画布："},
    {"altS", "Alt+S", kOff, "设置中心："},
    {"altB", "Alt+B", kOff, "百 宝 箱："},
    {"altQ", "Alt+Q", kOn, "关闭退出："},
    {"ctrlAltA", "Ctrl+Alt+A", kOff, "开机启动："},
    {"altG", "Alt+G", kOff, "显示网格："},
    {"altH", "Alt+H", kOff, "实心图形："},
    {"altT", "Alt+T", kOff, "绘制梯形："},
    {"ctrlAltD", "Ctrl+Alt+D", kOff, "虚线边框："},
    {"altUp", "Alt+Up", kOff, "增加透明度："},
    {"altDown", "Alt+Down", kOff, "减小透明度："},
    {"ctrlM", "Ctrl+M", kOn, "放 大 镜："},
    {"ctrlAltF", "Ctrl+Alt+F", kOff, ""},
    {"shiftUp", "Shift+Up", kOff, "鼠标加大："},
    {"shiftDown", "Shift+Down", kOff, "鼠标减小："},
    {"alt1", "Alt+1", kOff, "换鼠标1："},
    {"alt2", "Alt+2", kOff, "换鼠标2："},
    {"alt3", "Alt+3", kOff, "换鼠标3："},
    {"alt4", "Alt+4", kOff, "换鼠标4："},
    {"alt5", "Alt+5", kOff, "换鼠标5："},
    {"alt6", "Alt+6", kOff, "换鼠标6："},
    {"alt7", "Alt+7", kOff, "换鼠标7："},
    {"alt8", "Alt+8", kOff, "换鼠标8："},
    {"alt9", "Alt+9", kOff, "换鼠标9："},
    {"alt0", "Alt+0", kOff, "换鼠标 0："},
    };
    return table;
}

const HotKeyRow *HotKeyTable::row(const QString &name)
{
    for (const HotKeyRow &r : rows()) {
        if (name == QLatin1String(r.name))
            return &r;
    }
    return nullptr;
}

QString HotKeyTable::sequence(const char *name)
{
    const HotKeyRow *r = row(QLatin1String(name));
    Q_ASSERT_X(r, "HotKeyTable::sequence", name);
    return r ? QLatin1String(r->sequence) : QString();
}

QString HotKeyTable::named(const char *text)
{
    QString named = QString::fromUtf8(text);
    for (const HotKeyRow &r : rows())
        named.replace(QLatin1Char('{') + QLatin1String(r.name) + QLatin1Char('}'), QLatin1String(r.sequence));
    Q_ASSERT_X(!named.contains(QLatin1Char('{')), "HotKeyTable::named", text);
    return named;
}
