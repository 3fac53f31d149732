#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reads the cells of the first sheet of a workbook: .xlsx (a zip of XML
// parts) or the older binary .xls. The format is chosen by the file's first
// bytes, not its name. Workbooks come from users and are untrusted: every
// failure is reported through errorString(), and reading is bounded in
// time and memory by the limits.
class SheetReader
{
public:
    struct Limits
    {
        qint64 maxEntryBytes = 32 * 1024 * 1024; // one unpacked zip entry
        int maxRows = 100000;
        int maxColumns = 1024;
        int maxSharedStrings = 1000000;
        // rows × columns once every row is padded to the widest
        qint64 maxCells = 4 * 1024 * 1024;
    };

    enum class Format { Unknown, Xlsx, Xls };

    SheetReader();
    explicit SheetReader(const Limits &limits);

    // Reads the first sheet; false with errorString() set on any failure.
    bool read(const QString &path);

    // Row-major cells of the first sheet. Every row has the same number of
    // columns (the widest row); missing and empty cells are "". Numbers are
    // printed shortest ("1001", not "1001.0").
    const QVector<QStringList> &rows() const { return m_rows; }
    // The first column's non-empty cells, top to bottom.
    QStringList firstColumn() const;
    // The first sheet's name as the workbook shows it on its tab.
    QString sheetName() const { return m_sheetName; }

    // A message for the user, in Chinese, naming what went wrong.
    QString errorString() const { return m_error; }

    static Format detectFormat(const QString &path);

private:
    bool readXlsx(const QString &path);
    bool readXls(const QString &path);
    bool fail(const QString &message);
    bool store(int row, int column, const QString &value);
    bool finishRows();

    Limits m_limits;
    QVector<QStringList> m_rows;
    QString m_error;
    QString m_sheetName;
    QString m_fileName;
};
