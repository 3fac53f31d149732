/*
 * Turns a picked file into a name list, a class name and, on refusal, a message. read() clears the
 * previous result and takes the class name from the path. It then dispatches by the text after the
 * last dot, either to readWorkbook() or, for "txt", to a bounded RegularFile read followed by
 * readText(). Each path fills m_names only on success; m_error explains a refusal and m_notice
 * explains a cut list.
 */
#include "NameListReader.h"

#include "RegularFile.h"
#include "SheetReader.h"
#include "TextDecoder.h"

#include <QFileInfo>

// The path is split on '/' only, so a path with backslashes keeps its folders. For "c/一班.a.txt"
// the last part "一班.a.txt" is cut at its first dot, giving "一班".
QString NameListReader::classNameOf(const QString &path)
{
    const QString file = path.split(QLatin1Char('/')).last();
    return file.split(QLatin1Char('.')).first();
}

// Only the Utf8 result maps to "UTF8"; every other encoding TextDecoder reports yields "GBK".
QString NameListReader::detectTextCodec(const QByteArray &line)
{
    return TextDecoder::lineEncoding(line) == TextDecoder::Encoding::Utf8 ? QStringLiteral("UTF8")
                                                                           : QStringLiteral("GBK");
}

bool NameListReader::read(const QString &path)
{
    // All four results are reset first, so a failed read never leaves the previous file's names or
    // messages behind.
    m_names.clear();
    m_error.clear();
    m_notice.clear();
    m_className = path.isEmpty() ? QString() : classNameOf(path);
    if (path.isEmpty())
        return false;
    // The extension is the text after the last dot and is compared case-sensitively. "names.TXT",
    // or a name without a dot, matches nothing and returns false with no message.
    const QString extension = path.split(QLatin1Char('.')).last();
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx"))
        return readWorkbook(path);
    if (extension != QLatin1String("txt"))
        return false;

    QByteArray bytes;
    QString why;
    // maxTextBytes caps the read, and the status chooses between reading on and one of the
    // messages below.
    const RegularFile::Status status = RegularFile::read(path, maxTextBytes, &bytes, &why);
    switch (status) {
    case RegularFile::Ok:
        return readText(path, bytes);
    case RegularFile::CannotOpen:
        // A text file that cannot be opened ends the import without a word.
        return false;
    case RegularFile::TooLarge:
        m_error = QStringLiteral("无法打开“%1”：文件过大（超过 %2 MB）。")
                      .arg(QFileInfo(path).fileName())
                      .arg(maxTextBytes / (1024 * 1024));
        return false;
    default:
        // Refused rather than read without end or waited on for good.
        m_error = QStringLiteral("无法打开“%1”：%2。").arg(QFileInfo(path).fileName(), why);
        return false;
    }
}

bool NameListReader::readText(const QString &path, const QByteArray &bytes)
{
    const QString file = QFileInfo(path).fileName();
    // decodeLines is given maxTextNames as its line limit, and cut reports that lines were left
    // out.
    const TextDecoder::Lines text = TextDecoder::decodeLines(bytes, maxTextNames);
    if (!text.isText) {
        m_error = QStringLiteral("无法导入“%1”：%2，请选择每行一个姓名的文本文件或电子表格。")
                      .arg(file, TextDecoder::notTextMessage());
        return false;
    }
    // One non-blank line is enough; a file of only whitespace lines is refused.
    bool readable = false;
    for (const QString &line : text.lines)
        readable = readable || !line.trimmed().isEmpty();
    if (!readable) {
        m_error = QStringLiteral("“%1”中没有可读的姓名。").arg(file);
        return false;
    }
    // Blank lines stay: each line is a place in the list.
    m_names = text.lines.toVector();
    if (text.cut)
        m_notice = QStringLiteral("名单过长，只导入了前 %1 个姓名。").arg(maxTextNames);
    return true;
}

bool NameListReader::readWorkbook(const QString &path)
{
    SheetReader reader;
    // Only A1:A500 is read: whatever else the sheet holds is skipped unread,
    // so it can neither be refused nor cost memory.
    reader.setArea(sheetRows, 1);
    if (!reader.read(path)) {
        m_error = reader.errorString();
        return false;
    }
    // The file's own name is kept when it contains "Sheet" or 班; otherwise a nonempty sheet name
    // replaces it. For example, "list.xlsx" with a sheet named 三班 gives 三班.
    if (!m_className.contains(QLatin1String("Sheet")) && !m_className.contains(QStringLiteral("班"))
        && !reader.sheetName().isEmpty())
        m_className = reader.sheetName();
    m_names = reader.firstColumn().toVector();
    // An area with no names is refused even though the workbook itself was read.
    if (m_names.isEmpty()) {
        m_error = QStringLiteral("“%1”第一个工作表的 A1 到 A%2 中没有姓名。")
                      .arg(QFileInfo(path).fileName())
                      .arg(sheetRows);
        return false;
    }
    return true;
}
