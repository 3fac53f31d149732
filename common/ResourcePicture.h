#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The programs' own pictures (":/res/....png"), read by the one reader of
// the format they are in. Left to guess, Qt loads every image plugin
// installed, with the libraries behind them, and asks each whether it knows
// the file: tens of milliseconds and megabytes at start for nothing. The
// format is told by the file's first bytes, not by its name: many of the
// pictures are SVG drawings under a ".png" name.
namespace ResourcePicture {

// Null when the file is missing or in none of the formats known here.
QPixmap pixmap(const QString &path);
QIcon icon(const QString &path);

} // namespace ResourcePicture
