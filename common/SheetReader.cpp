/*
 * Reads the cells of a workbook's first worksheet into rows of strings, choosing the .xlsx or .xls
 * path by the file's opening bytes. For .xlsx, Package opens the zip, EntryStream caps the
 * unpacked bytes taken from each entry, and SafeXml refuses any DTD. readXlsx goes from the
 * package relationships to the workbook, then to its first worksheet, loads the shared strings,
 * and streams the sheet cell by cell. readXls takes the cells from libfreexl. Both paths pass each
 * value through store(), which keeps the area and the cells limit, and report every failure
 * through fail(), which empties the rows and sets the message.
 */
#include "SheetReader.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>

#include <freexl.h>

#include <cmath>
#include <memory>

namespace {

// Only the first four bytes are compared for .xlsx; the .xls signature must match all eight bytes
// of the head exactly.
const char xlsxMagic[] = "PK\x03\x04";
const char xlsMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Numbers as a spreadsheet shows them by default: whole numbers without a
// fraction, others in their shortest exact form.
QString numberText(double value)
{
    // Below 1e15 every whole double is exact and fits qint64, so 1001.0 gives "1001"; 0.1 gives
    // "0.1" and 1e20 goes to the shortest 'g' form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Used for the raw text of a <v> element: " 3.50 " becomes "3.5", and text that is not a number
// comes back unchanged.
QString numberText(const QString &raw)
{
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);
    return ok ? numberText(value) : raw;
}

// "AB12" → column 27 (0-based), row 11 (0-based); false when malformed.
bool parseCellRef(QStringRef ref, int *column, int *row)
{
    // Trace of "AB12": A gives 1, then B gives 1*26+2 = 28, stored as 27; the digits give 12,
    // stored as 11. The bounds checked before each step keep both counters from overflowing int.
    // Lowercase letters pass through toUpper, and "A0", "12" or "A1B" are rejected.
    qint64 c = 0, r = 0;
    int i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i) {
        const ushort u = ref.at(i).toUpper().unicode();
        if (u < 'A' || u > 'Z' || c > (1 << 20))
            return false;
        c = c * 26 + (u - 'A' + 1);
    }
    if (i == 0)
        return false;
    int digits = 0;
    for (; i < ref.size() && ref.at(i).isDigit(); ++i, ++digits) {
        if (r > (1 << 30))
            return false;
        r = r * 10 + ref.at(i).digitValue();
    }
    if (i != ref.size() || digits == 0 || r < 1)
        return false;
    *column = int(c - 1);
    *row = int(r - 1);
    return true;
}

// A part's path inside the package, from a relationship's target.
QString resolveTarget(const QString &baseDir, const QString &target)
{
    // A leading slash means the package root, and zip entry names carry no leading slash. A
    // relative target is joined to the base directory, and cleanPath folds "..". So base "xl" with
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + QLatin1Char('/') + target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name with no slash (slash = -1) gives
// "_rels/name.rels".
QString relsPathOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1)
           + QStringLiteral(".rels");
}

// Empty for a part at the package root, which resolveTarget then treats as having no base
// directory.
QString dirOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship
{
    QString type;
    QString target;
};

// One entry of the zip package as a stream that fails once more than
// `maxBytes` come out of it, whatever its header claims.
class EntryStream : public QIODevice
{
public:
    EntryStream(QuaZip *zip, qint64 maxBytes)
        : m_file(zip)
        , m_maxBytes(maxBytes)
    {
    }

    bool start()
    {
        // The zip entry is opened first, then this device itself, so that QIODevice reads reach
        // readData.
        return m_file.open(QIODevice::ReadOnly) && open(QIODevice::ReadOnly);
    }
    // Taken from the entry's header, which may be false; it only lets a part be refused early.
    qint64 claimedSize() { return m_file.usize(); }
    bool tooBig() const { return m_tooBig; }
    bool corrupt() const { return m_corrupt; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once the stream is done, every later read reports the end.
        if (m_done)
            return -1;
        if (maxSize <= 0)
            return 0;
        // One byte beyond the remaining budget is asked for, so an overrun shows itself. With a
        // limit of 10 and 10 bytes already read, 1 byte is requested; if it arrives, the total of
        // 11 marks the entry too big, while an entry of exactly 10 bytes ends normally.
        const qint64 n = m_file.read(data, qMin(maxSize, m_maxBytes - m_total + 1));
        if (n <= 0) {
            m_done = true;
            m_file.close();
            // The archive's error code after closing is checked as well, so an entry that ends
            // badly counts as corrupt even when the last read returned 0.
            m_corrupt = n < 0 || m_file.getZipError() != UNZ_OK;
            return -1;
        }
        m_total += n;
        if (m_total > m_maxBytes) {
            m_done = true;
            m_tooBig = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile m_file;
    qint64 m_maxBytes;
    qint64 m_total = 0;
    bool m_done = false;
    bool m_tooBig = false;
    bool m_corrupt = false;
};

// The zip package of an .xlsx file.
class Package
{
public:
    enum Result { Ok, Missing, TooBig, Corrupt };

    Package(const QString &path, qint64 maxBytes)
        : m_zip(path)
        , m_maxBytes(maxBytes)
    {
    }

    bool open() { return m_zip.open(QuaZip::mdUnzip); }

    // A stream of the entry; when `whole` is set, an entry whose header
    // already claims more than the limit is refused before it is read.
    Result stream(const QString &name, bool whole, std::unique_ptr<EntryStream> *out)
    {
        // A name absent from the zip is Missing, which callers may accept for optional parts.
        if (!m_zip.setCurrentFile(name))
            return Missing;
        auto entry = std::make_unique<EntryStream>(&m_zip, m_maxBytes);
        if (!entry->start())
            return Corrupt;
        // Parts read whole pass true; the sheet passes false because reading may stop at the area,
        // so a large sheet is not refused on its header.
        if (whole && entry->claimedSize() > m_maxBytes)
            return TooBig;
        *out = std::move(entry);
        return Ok;
    }

    Result read(const QString &name, QByteArray *out)
    {
        // On any failure the output is left empty, so callers never get a partial part.
        out->clear();
        std::unique_ptr<EntryStream> entry;
        const Result r = stream(name, true, &entry);
        if (r != Ok)
            return r;
        *out = entry->readAll();
        const Result end = outcome(*entry);
        if (end != Ok)
            out->clear();
        return end;
    }

    static Result outcome(const EntryStream &entry)
    {
        return entry.tooBig() ? TooBig : entry.corrupt() ? Corrupt : Ok;
    }

private:
    QuaZip m_zip;
    qint64 m_maxBytes;
};

// Parses untrusted XML: a document type declaration (and with it any
// entity expansion) is refused outright; no OOXML part carries one.
class SafeXml : public QXmlStreamReader
{
public:
    explicit SafeXml(const QByteArray &data)
        : QXmlStreamReader(data)
    {
    }
    explicit SafeXml(QIODevice *device)
        : QXmlStreamReader(device)
    {
    }

    // Loops here call next() rather than readNext() so the refusal applies. After the raised error
    // atEnd() turns true, and the loops end with hasError() set.
    TokenType next()
    {
        const TokenType t = readNext();
        if (t == DTD)
            raiseError(QStringLiteral("DTD"));
        return hasError() ? Invalid : t;
    }
};

// Maps each relationship Id to its type and resolved target. External targets are left out, and a
// repeated Id keeps the last entry. Malformed XML ends the scan with what was read so far.
QHash<QString, Relationship> readRelationships(const QByteArray &data, const QString &baseDir)
{
    QHash<QString, Relationship> rels;
    SafeXml xml(data);
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        rels.insert(a.value(QLatin1String("Id")).toString(),
                    {a.value(QLatin1String("Type")).toString(),
                     resolveTarget(baseDir, a.value(QLatin1String("Target")).toString())});
    }
    return rels;
}

} // namespace

SheetReader::SheetReader() = default;

SheetReader::SheetReader(const Limits &limits)
    : m_limits(limits)
{
}

void SheetReader::setArea(int rows, int columns)
{
    // A negative count becomes 0, which leaves no cell in the area, so a read stores nothing.
    m_areaRows = qMax(0, rows);
    m_areaColumns = qMax(0, columns);
}

SheetReader::Format SheetReader::detectFormat(const QString &path)
{
    QFile file(path);
    // Static, so it uses the default file limit rather than this reader's limits. A file shorter
    // than eight bytes can still be Xlsx but never Xls.
    if (RegularFile::open(file, Limits().maxFileBytes) != RegularFile::Ok)
        return Format::Unknown;
    return detectFormat(file.read(8));
}

SheetReader::Format SheetReader::detectFormat(const QByteArray &head)
{
    if (head.startsWith(QByteArray(xlsxMagic, 4)))
        return Format::Xlsx;
    if (head == QByteArray(xlsMagic, 8))
        return Format::Xls;
    return Format::Unknown;
}

QStringList SheetReader::firstColumn() const
{
    QStringList column;
    for (const QStringList &row : m_rows) {
        // Rows whose first cell is missing or empty are skipped, so the gaps close up.
        if (!row.isEmpty() && !row.first().isEmpty())
            column.append(row.first());
    }
    return column;
}

bool SheetReader::read(const QString &path)
{
    // Every read starts from empty state, so nothing from an earlier read or failure is kept.
    m_rows.clear();
    m_cells = 0;
    m_error.clear();
    m_sheetName.clear();
    m_fileName = QFileInfo(path).fileName();

    QFile file(path);
    QString why;
    // The file is opened here only to check that it is a regular file within the size limit; each
    // format reader opens the path again by itself.
    switch (RegularFile::open(file, m_limits.maxFileBytes, &why)) {
    case RegularFile::Ok:
        break;
    case RegularFile::TooLarge:
        return fail(QStringLiteral("表格“%1”过大（超过 %2 MB），无法读取。")
                        .arg(m_fileName)
                        .arg(m_limits.maxFileBytes / (1024 * 1024)));
    default:
        return fail(QStringLiteral("无法打开文件“%1”：%2。").arg(m_fileName, why));
    }
    file.close();

    switch (detectFormat(path)) {
    case Format::Xlsx:
        return readXlsx(path);
    case Format::Xls:
        return readXls(path);
    case Format::Unknown:
        break;
    }
    return fail(QStringLiteral("“%1”不是电子表格文件，只能读取 .xlsx 或 .xls 格式的表格。")
                    .arg(m_fileName));
}

bool SheetReader::fail(const QString &message)
{
    m_rows.clear();
    // Releases the memory of a table that was only partly filled.
    m_rows.squeeze();
    m_sheetName.clear();
    m_error = message;
    return false;
}

bool SheetReader::store(int row, int column, const QString &value)
{
    // Empty values are never stored, so each row ends at its last filled cell. Rows skipped in
    // between become empty lists through the resize.
    if (value.isEmpty() || !inArea(row, column))
        return true;
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList &cells = m_rows[row];
    // A row holds every cell up to its last filled one: counted as it grows.
    if (column >= cells.size())
        m_cells += column + 1 - cells.size();
    // The count grows before the row does. A row of 2 cells receiving column 5 adds 4 to the
    // count, and the limit is checked before any of them is allocated.
    if (m_cells > m_limits.maxCells)
        return fail(QStringLiteral("表格“%1”的单元格过多，无法读取。").arg(m_fileName));
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = value;
    return true;
}

bool SheetReader::readXlsx(const QString &path)
{
    const QString corrupt = QStringLiteral("无法读取表格“%1”：文件已损坏或不完整。").arg(m_fileName);
    const QString tooBig = QStringLiteral("表格“%1”中的数据过大（超过 %2 MB），已停止读取。")
                               .arg(m_fileName)
                               .arg(m_limits.maxEntryBytes / (1024 * 1024));
    const QString badXml = QStringLiteral("表格“%1”的内容格式有误，文件可能已损坏。").arg(m_fileName);
    Package package(path, m_limits.maxEntryBytes);
    if (!package.open())
        return fail(corrupt);

    const auto failWith = [&](Package::Result result) {
        return fail(result == Package::TooBig ? tooBig : corrupt);
    };
    auto readPart = [&](const QString &name, QByteArray *out, bool required) {
        const Package::Result r = package.read(name, out);
        if (r == Package::Ok || (r == Package::Missing && !required))
            return true;
        return failWith(r);
    };
    // A streamed part that stopped: the stream's own failure first, since
    // the parser only sees the data end early.
    const auto failStream = [&](const EntryStream &entry) {
        const Package::Result r = Package::outcome(entry);
        return r != Package::Ok ? failWith(r) : fail(badXml);
    };

    // The package's relationships name the workbook part.
    QByteArray data;
    // Used when the package relationships are missing or name no office document; among several
    // matches the last one read wins.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (!readPart(QStringLiteral("_rels/.rels"), &data, false))
        return false;
    for (const Relationship &rel : readRelationships(data, QString())) {
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;
    }

    // The workbook lists its sheets in tab order; the first worksheet wins.
    if (!readPart(workbookPart, &data, true))
        return false;
    QByteArray relsData;
    // Required, because the workbook names its sheets only by relationship id.
    if (!readPart(relsPathOf(workbookPart), &relsData, true))
        return false;
    const QHash<QString, Relationship> rels = readRelationships(relsData, dirOf(workbookPart));

    QString sheetPart;
    {
        SafeXml xml(data);
        while (!xml.atEnd() && sheetPart.isEmpty()) {
            // Stops at the first <sheet> whose relationship is a worksheet; sheets of other types
            // are passed over.
            if (xml.next() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
                continue;
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                // The id is matched by local name in any non-empty namespace, so a plain "id"
                // attribute is ignored.
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    id = a.value().toString();
            }
            const Relationship rel = rels.value(id);
            if (rel.type.endsWith(QLatin1String("/worksheet"))) {
                sheetPart = rel.target;
                m_sheetName = xml.attributes().value(QLatin1String("name")).toString();
            }
        }
        if (xml.hasError())
            return fail(badXml);
    }
    if (sheetPart.isEmpty())
        return fail(QStringLiteral("表格“%1”中没有工作表。").arg(m_fileName));

    // Shared strings: every <si> is one string, made of its <t> texts
    // (plain or in rich-text runs); phonetic hints are not part of it.
    QVector<QString> shared;
    // Only one shared-strings part is read, because of the break at the end. Without one the list
    // stays empty, and any "s" cell then fails as corrupt.
    for (const Relationship &rel : rels) {
        if (!rel.type.endsWith(QLatin1String("/sharedStrings")))
            continue;
        std::unique_ptr<EntryStream> entry;
        const Package::Result opened = package.stream(rel.target, true, &entry);
        if (opened != Package::Ok)
            return failWith(opened);
        SafeXml xml(entry.get());
        QString current;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.next();
            if (t == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("si")) {
                    current.clear();
                } else if (xml.name() == QLatin1String("rPh")) {
                    xml.skipCurrentElement();
                } else if (xml.name() == QLatin1String("t")) {
                    current += xml.readElementText();
                }
            } else if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("si")) {
                // Checked at each closing </si>, before the string is added.
                if (shared.size() >= m_limits.maxSharedStrings)
                    return fail(QStringLiteral("表格“%1”中的文字超过 %2 条，无法读取。")
                                    .arg(m_fileName)
                                    .arg(m_limits.maxSharedStrings));
                shared.append(current);
            }
        }
        // A stream that stopped looks to the parser like broken XML, so failStream reports the
        // stream's own cause when it has one.
        if (xml.hasError())
            return failStream(*entry);
        break;
    }

    // The sheet streams by: its rows come in order, so reading stops at the
    // first row below the area, and cells outside it are passed over.
    std::unique_ptr<EntryStream> entry;
    const Package::Result opened = package.stream(sheetPart, false, &entry);
    if (opened != Package::Ok)
        return failWith(opened);
    SafeXml xml(entry.get());
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // Row numbers are 1-based in the file. Without a valid r attribute, the row after the
            // last one is assumed.
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
            // Rows arrive in order, so the first row past the area ends the read successfully and
            // the rest of the part is never read.
            if (row >= m_areaRows)
                return true;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        const QString type = attrs.value(QLatin1String("t")).toString();
        int refColumn = 0, refRow = 0;
        // A valid cell reference overrides the counters; "C5" gives column 2, row 4. Without one,
        // the cell follows the previous cell in the same row.
        if (parseCellRef(attrs.value(QLatin1String("r")), &refColumn, &refRow)) {
            column = refColumn;
            row = refRow;
        } else {
            ++column;
            row = qMax(row, 0);
        }
        if (!inArea(row, column)) {
            // Consumes the cell's children so that they are not taken for later cells.
            xml.skipCurrentElement();
            continue;
        }
        QString raw;
        QString inlineText;
        bool haveValue = false;
        // Reads the cell's children up to </c>; Invalid, which next() returns on any error, ends
        // the loop too.
        while (xml.next() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                raw = xml.readElementText();
                haveValue = true;
            } else if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("t")) {
                inlineText += xml.readElementText();
            }
        }
        if (xml.hasError())
            return failStream(*entry);

        QString value;
        if (type == QLatin1String("s")) {
            // A shared-string cell without <v> stores nothing. An index outside the list makes the
            // whole file fail as corrupt.
            if (!haveValue)
                continue;
            bool ok = false;
            const int index = raw.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                return fail(corrupt);
            value = shared.at(index);
        } else if (type == QLatin1String("inlineStr")) {
            value = inlineText;
        } else if (type == QLatin1String("b")) {
            if (haveValue)
                value = raw.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("str") || type == QLatin1String("e")
                   || type == QLatin1String("d")) {
            // Strings, errors and dates are kept exactly as written.
            value = raw;
        } else if (haveValue) {
            // No type, "n" or any unknown type with a value is formatted as a number.
            value = numberText(raw);
        }
        if (!store(row, column, value))
            return false;
    }
    if (xml.hasError())
        return failStream(*entry);
    return true;
}

bool SheetReader::readXls(const QString &path)
{
    const QString corrupt =
        QStringLiteral("无法读取 xls 表格“%1”：文件已损坏或格式不受支持。").arg(m_fileName);
    // libfreexl holds the whole file in memory: bound it first.
    if (QFileInfo(path).size() > m_limits.maxEntryBytes)
        return fail(QStringLiteral("表格“%1”过大（超过 %2 MB），无法读取。")
                        .arg(m_fileName)
                        .arg(m_limits.maxEntryBytes / (1024 * 1024)));

    const void *handle = nullptr;
    const QByteArray localPath = QFile::encodeName(path);
    const int opened = freexl_open(localPath.constData(), &handle);
    // Holds a reference to the handle, so it is closed on every return below, including the one
    // for a failed open that still set a handle.
    struct Closer
    {
        const void *&h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (opened != FREEXL_OK || !handle)
        return fail(corrupt);

    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("表格“%1”有密码保护，无法读取。").arg(m_fileName));
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return fail(QStringLiteral("表格“%1”中没有工作表。").arg(m_fileName));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return fail(corrupt);
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        m_sheetName = QString::fromUtf8(name);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return fail(corrupt);
    // The sheet's dimensions are cut to the area, and columns to 0xFFFF because libfreexl counts
    // them in an unsigned short. A 2000-by-10 sheet read with setArea(500, 1) asks for 500 cells.
    rows = qMin(rows, unsigned(m_areaRows));
    columns = qMin(columns, static_cast<unsigned short>(qMin(m_areaColumns, 0xFFFF)));

    // Every cell of the rectangle is asked for; empty ones yield an empty value, which store
    // ignores.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                return fail(corrupt);
            QString value;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                value = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = numberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // libfreexl hands these types over as text. A text cell with no string gives an
                // empty value, as do the types not listed here.
                value = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
                break;
            default:
                break;
            }
            if (!store(int(r), int(c), value))
                return false;
        }
    }
    return true;
}
