#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads a rename list: one name per line of a text file (UTF-8 or GBK,
// decided line by line), or one name per row of a workbook's first sheet
// (its first two filled columns joined). A null entry marks a gap: the
// image at that place is not written.
class RenameListReader
{
public:
    // False with errorString() set when the file cannot be read or holds
    // no name at all.
    bool read(const QString &path);
    QStringList names() const { return m_names; }
    QString errorString() const { return m_error; }

    static bool isTextFile(const QString &path);
    static QStringList namesFromText(const QByteArray &data);
    static QStringList namesFromRows(const QVector<QStringList> &rows);

private:
    QStringList m_names;
    QString m_error;
};
