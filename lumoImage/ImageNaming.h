#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The names converted images are written under. Names are made first for
// the whole batch, then made safe and unique, so that a parallel run writes
// exactly the files a serial one would.
namespace ImageNaming {

// The name (without suffix) of every image, in list order; a null string
// where an image gets no name (a gap or the end of a rename list).
QVector<QString> targetNames(const QStringList &imageList, bool reNameEnabled,
                             const QString &reNamePrefix, const QStringList &reNameList);

// A name that can only ever be one file inside the output folder: path
// separators become "_", control characters go, leading dots and spaces
// go, and the result is cut to a length the file system accepts. Null when
// nothing usable is left.
QString safeFileName(const QString &name);

// Full target paths in `folder` (ending in "/") for the given names: no
// path that `taken` reports as existing and no path given twice; the
// second "b" becomes "b(1)", then "b(2)". Null names stay null.
QVector<QString> uniquePaths(const QString &folder, const QVector<QString> &names,
                             const QString &suffix,
                             const std::function<bool(const QString &)> &taken);

} // namespace ImageNaming
