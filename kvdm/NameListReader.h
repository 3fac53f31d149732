#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads a class's name list from a file the user picked: a text file with
// one name per line, or a workbook whose first sheet holds the names in
// cells A1 to A500. The class name comes from the file's name, or for a
// workbook from its first sheet's name. A text is decoded by its byte-order
// mark (UTF-8, UTF-16) or else line by line as UTF-8 or GBK; a file that is
// no text (a workbook under a .txt name too), or holds no readable name, is
// refused with a reason.
class NameListReader
{
public:
    static constexpr int sheetRows = 500;
    // Text files beyond this many lines are cut here, with a message.
    static constexpr int maxTextNames = 10000;
    // A list of maxTextNames names is a small part of this.
    static constexpr qint64 maxTextBytes = 16 * 1024 * 1024;

    // Reads by the file's extension ("txt", "xls", "xlsx", compared exactly).
    // false when nothing could be read as asked; errorString() then says why
    // (empty for a file type that is not read at all and for a text file
    // that cannot be opened, which the import passes over in silence).
    bool read(const QString &path);

    const QVector<QString> &names() const { return m_names; }
    QString className() const { return m_className; }
    QString errorString() const { return m_error; }
    // A notice for a list that was read but cut short.
    QString notice() const { return m_notice; }

    // The file name without folders, cut at its first dot.
    static QString classNameOf(const QString &path);
    // "UTF8" when the bytes are valid, complete UTF-8, otherwise "GBK".
    static QString detectTextCodec(const QByteArray &line);

private:
    bool readText(const QString &path, const QByteArray &bytes);
    bool readWorkbook(const QString &path);

    QVector<QString> m_names;
    QString m_className;
    QString m_error;
    QString m_notice;
};
