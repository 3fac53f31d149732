#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads a rename list: one name per line of a text file (decoded by its
// byte-order mark, else UTF-8 or GBK line by line), or one name per row of a
// workbook's first sheet (its first two filled columns joined). A null entry
// marks a gap: the image at that place is not written.
class RenameListReader
{
public:
    static constexpr qint64 maxTextBytes = 16 * 1024 * 1024;

    // False with errorString() set when the file cannot be read, is no
    // text or workbook, or holds no name at all.
    bool read(const QString &path);
    QStringList names() const { return m_names; }
    QString errorString() const { return m_error; }

    static bool isTextFile(const QString &path);
    // The names of a text list; `isText` is set false (and nothing is
    // returned) for bytes that are no text.
    static QStringList namesFromText(const QByteArray &data, bool *isText = nullptr);
    static QStringList namesFromRows(const QVector<QStringList> &rows);

private:
    bool readText(const QString &path);
    bool readWorkbook(const QString &path);

    QStringList m_names;
    QString m_error;
};
