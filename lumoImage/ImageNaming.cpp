/*
 * Builds the file names for a batch of images. targetNames() picks each image's name from the
 * rename list, from a numbered prefix or from the source's own name. safeFileName() cleans a
 * single name. uniquePaths() turns the names into full paths that clash neither with each other
 * nor with any path that `taken` reports.
 */
#include "ImageNaming.h"

#include <QFileInfo>
#include <QSet>

namespace ImageNaming {

namespace {

// Room for "(12345)." and a suffix inside the usual 255-byte name limit.
constexpr int maxNameBytes = 200;

// The file name up to its first dot; a name that starts with a dot keeps
// what follows it instead of becoming empty.
QString baseNameOf(const QString &path)
{
    const QFileInfo info(path);
    const QString base = info.baseName();
    // For ".hidden.png", baseName() is empty, so completeBaseName() gives ".hidden" instead.
    return base.isEmpty() ? info.completeBaseName() : base;
}

} // namespace

QVector<QString> targetNames(const QStringList &imageList, bool reNameEnabled,
                             const QString &reNamePrefix, const QStringList &reNameList)
{
    const int count = imageList.size();
    QVector<QString> names(count);
    // A single image takes the first list entry, else the prefix with no number, else its own base
    // name.
    if (count == 1) {
        const QString base = baseNameOf(imageList.first());
        if (!reNameEnabled)
            names[0] = base;
        else if (!reNameList.isEmpty())
            names[0] = reNameList.first();
        else
            names[0] = reNamePrefix.isEmpty() ? base : reNamePrefix;
        return names;
    }
    for (int i = 0; i < count; ++i) {
        // A non-empty list takes precedence even when renaming is off; images past its end get
        // null names.
        if (!reNameList.isEmpty())
            names[i] = i < reNameList.size() ? reNameList.at(i) : QString();
        else if (reNameEnabled)
            names[i] = reNamePrefix + QString::number(i);
        else
            names[i] = baseNameOf(imageList.at(i));
    }
    return names;
}

QString safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1Char('_');
        else if (c.category() != QChar::Other_Control && c != QChar(0x2028) && c != QChar(0x2029))
            out += c;
    }
    int start = 0;
    while (start < out.size() && (out.at(start) == QLatin1Char('.') || out.at(start).isSpace()))
        ++start;
    out = out.mid(start).trimmed();
    // Chops one character at a time until the UTF-8 form fits in maxNameBytes.
    while (out.toUtf8().size() > maxNameBytes)
        out.chop(1);
    // A chop can split a surrogate pair; a lone high surrogate left at the end is removed as well.
    if (!out.isEmpty() && out.at(out.size() - 1).isHighSurrogate())
        out.chop(1);
    // An empty result becomes a null string, so the caller treats the image as a gap.
    return out.isEmpty() ? QString() : out;
}

QVector<QString> uniquePaths(const QString &folder, const QVector<QString> &names,
                             const QString &suffix,
                             const std::function<bool(const QString &)> &taken)
{
    QVector<QString> paths(names.size());
    QSet<QString> used;
    const QString dotSuffix = QLatin1Char('.') + suffix;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).isNull())
            continue;
        QString path = folder + names.at(i) + dotSuffix;
        // Counts up until a path is free. Example: "b" twice gives "b.jpg", then "b(1).jpg".
        for (int n = 1; used.contains(path) || taken(path); ++n)
            path = folder + names.at(i) + QLatin1Char('(') + QString::number(n)
                   + QLatin1Char(')') + dotSuffix;
        used.insert(path);
        paths[i] = path;
    }
    return paths;
}

} // namespace ImageNaming
