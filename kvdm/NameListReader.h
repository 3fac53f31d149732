#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class QTextCodec;

// Reads a class's name list from a file the user picked: a text file with
// one name per line (each line UTF-8 or GBK on its own), or a workbook whose
// first sheet holds the names in cells A1 to A500. The class name comes from
// the file's name, or for a workbook from its first sheet's name.
class NameListReader
{
public:
    static constexpr int sheetRows = 500;
    // Text files beyond this many lines are cut here, with a message.
    static constexpr int maxTextNames = 10000;

    // Reads by the file's extension ("txt", "xls", "xlsx", compared exactly).
    // false when nothing could be read as asked; errorString() then says why
    // (empty for a file type that is not read at all).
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
    // One line decoded as detectTextCodec says; a codec that is not at hand
    // falls back to UTF-8, then to Latin-1, never to nothing.
    static QString decodeLine(const QByteArray &line, QTextCodec *gbk, QTextCodec *utf8);

private:
    bool readText(const QString &path);
    bool readWorkbook(const QString &path);

    QVector<QString> m_names;
    QString m_className;
    QString m_error;
    QString m_notice;
};
