#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reads the cells of the first sheet of a workbook: .xlsx (a zip of XML
// parts) or the older binary .xls. The format is chosen by the file's first
// bytes, not its name. Workbooks come from users and are untrusted: every
// failure is reported through errorString(), and reading is bounded in
// time and memory by the area read and the limits.
class SheetReader
{
public:
    // Guards against hostile files; a valid list never meets them.
    struct Limits
    {
        qint64 maxEntryBytes = 32 * 1024 * 1024; // unpacked bytes read from one zip entry
        int maxSharedStrings = 1000000;
        // cells held, counting the empty ones before a row's last filled cell
        qint64 maxCells = 4 * 1024 * 1024;
        qint64 maxFileBytes = 256 * 1024 * 1024; // the workbook file itself
    };

    enum class Format { Unknown, Xlsx, Xls };

    SheetReader();
    explicit SheetReader(const Limits &limits);

    // Only the cells from A1 to column `columns` of row `rows` are read; the
    // rest of the sheet, whatever it holds, is skipped as it streams by.
    // A name list needs setArea(500, 1) (A1:A500).
    void setArea(int rows, int columns);
    int areaRows() const { return m_areaRows; }
    int areaColumns() const { return m_areaColumns; }

    // Reads the first sheet; false with errorString() set on any failure.
    bool read(const QString &path);

    // The area's cells, row by row from row 1 to the last row holding a
    // value; each row runs to its last filled cell, so use value(column).
    // Empty cells are "". Numbers are printed shortest ("1001", not "1001.0").
    const QVector<QStringList> &rows() const { return m_rows; }
    // The first column's non-empty cells, top to bottom.
    QStringList firstColumn() const;
    // The first sheet's name as the workbook shows it on its tab.
    QString sheetName() const { return m_sheetName; }

    // A message for the user, in Chinese, naming what went wrong.
    QString errorString() const { return m_error; }

    // Only a regular file is looked at: a FIFO or a device is Unknown.
    static Format detectFormat(const QString &path);
    // By the file's first eight bytes.
    static Format detectFormat(const QByteArray &head);

private:
    bool readXlsx(const QString &path);
    bool readXls(const QString &path);
    bool fail(const QString &message);
    // Keeps a value of the area; false when the cells limit is passed.
    bool store(int row, int column, const QString &value);
    bool inArea(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < m_areaRows && column < m_areaColumns;
    }

    Limits m_limits;
    int m_areaRows = 100000;
    int m_areaColumns = 1024;
    qint64 m_cells = 0;
    QVector<QStringList> m_rows;
    QString m_error;
    QString m_sheetName;
    QString m_fileName;
};
