/*
 * Turns a text file or a workbook into a list of names, where a null entry marks a gap. read()
 * clears both fields, picks readText() or readWorkbook() by the file's suffix, and then refuses a
 * list in which no entry is non-null. Text is decoded by TextDecoder and split by namesFromText();
 * a workbook is read by SheetReader and reduced by namesFromRows(). readText() hands the file over
 * to readWorkbook() when its bytes turn out to be a workbook.
 */
#include "RenameListReader.h"

#include "RegularFile.h"
#include "SheetReader.h"
#include "TextDecoder.h"

#include <QFileInfo>

#include <climits>

bool RenameListReader::isTextFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

QStringList RenameListReader::namesFromText(const QByteArray &data, bool *isText)
{
    const TextDecoder::Lines text = TextDecoder::decodeLines(data);
    if (isText)
        *isText = text.isText;
    QStringList names;
    for (QString line : text.lines) {
        // Blank lines and lines of a single tab are dropped, so they make no gap.
        if (line.isEmpty() || line == QLatin1String("\t"))
            continue;
        // Every tab and space is removed, not just those at the ends: "a b" becomes "ab", and a
        // line of spaces becomes a null gap.
        line.remove(QLatin1Char('\t'));
        line.remove(QLatin1Char(' '));
        names.append(line.isEmpty() ? QString() : line);
    }
    return names;
}

QStringList RenameListReader::namesFromRows(const QVector<QStringList> &rows)
{
    // The list starts at the first row and column that hold anything, so a
    // sheet whose data begins lower down or further right reads the same.
    int firstRow = -1, lastRow = -1, firstColumn = INT_MAX;
    // Finds the first and last rows, and the leftmost column, that hold anything other than
    // whitespace.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (rows.at(r).at(c).trimmed().isEmpty())
                continue;
            if (firstRow < 0)
                firstRow = r;
            lastRow = r;
            firstColumn = qMin(firstColumn, c);
        }
    }
    QStringList names;
    // When no cell held anything, firstRow stays -1 and the list is empty.
    for (int r = firstRow; firstRow >= 0 && r <= lastRow; ++r) {
        const QStringList &row = rows.at(r);
        // value() gives an empty string for a missing column. Two columns are joined: "Li" and
        // "Ming" give "LiMing". An empty row inside the range gives a null gap.
        const QString name = (row.value(firstColumn) + row.value(firstColumn + 1)).trimmed();
        names.append(name.isEmpty() ? QString() : name);
    }
    return names;
}

bool RenameListReader::read(const QString &path)
{
    m_names.clear();
    m_error.clear();
    if (!(isTextFile(path) ? readText(path) : readWorkbook(path)))
        return false;
    bool anyName = false;
    // Only a list with at least one non-null entry is kept.
    for (const QString &name : qAsConst(m_names))
        anyName = anyName || !name.isNull();
    if (!anyName) {
        m_names.clear();
        m_error = QStringLiteral("名单中没有可用的名称！");
        return false;
    }
    return true;
}

bool RenameListReader::readText(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    QByteArray bytes;
    QString why;
    switch (RegularFile::read(path, maxTextBytes, &bytes, &why)) {
    case RegularFile::Ok:
        break;
    case RegularFile::TooLarge:
        m_error = QStringLiteral("名单文件“%1”过大（超过 %2 MB）。").arg(file).arg(maxTextBytes / (1024 * 1024));
        return false;
    default:
        m_error = QStringLiteral("无法打开名单文件“%1”：%2。").arg(file, why);
        return false;
    }
    // Only a name ending exactly in "txt" is a text list; a workbook under
    // another spelling ("TXT") is read as the workbook it is.
    if (QFileInfo(path).suffix() != QLatin1String("txt")
        && SheetReader::detectFormat(bytes.left(8)) != SheetReader::Format::Unknown)
        return readWorkbook(path);
    bool isText = true;
    m_names = namesFromText(bytes, &isText);
    if (!isText) {
        m_error = QStringLiteral("名单文件“%1”%2，请选择每行一个名称的文本文件或电子表格。")
                      .arg(file, TextDecoder::notTextMessage());
        return false;
    }
    return true;
}

bool RenameListReader::readWorkbook(const QString &path)
{
    SheetReader sheet;
    if (!sheet.read(path)) {
        m_error = sheet.errorString();
        return false;
    }
    m_names = namesFromRows(sheet.rows());
    return true;
}
