/*
 * Looks up translation targets in one fixed table of display names and language codes, which also
 * gives the menu order.
 */
#include "LangMap.h"

#include <QHash>

namespace langMap {

namespace {
struct Entry { const char *name; const char *code; };
const Entry entries[] = {
    {"中文", "zh"}, {"英文", "en"}, {"日语", "ja"}, {"韩语", "ko"},
    {"俄语", "ru"}, {"法语", "fr"}, {"德语", "de"}, {"泰语", "th"},
    {"意大利语", "it"}, {"西班牙语", "es"}, {"阿拉伯语", "ar"},
};
}

const QStringList &names()
{
    // The list is built once, on the first call, in table order.
    static const QStringList list = [] {
        QStringList l;
        for (const Entry &e : entries)
            l << QString::fromUtf8(e.name);
        return l;
    }();
    return list;
}

QString code(const QString &name)
{
    // A linear search; an unknown name yields a null QString.
    for (const Entry &e : entries)
        if (name == QString::fromUtf8(e.name))
            return QString::fromLatin1(e.code);
    return QString();
}

} // namespace langMap
