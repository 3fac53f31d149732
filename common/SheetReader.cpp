#include "SheetReader.h"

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

namespace {

const char xlsxMagic[] = "PK\x03\x04";
const char xlsMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Numbers as a spreadsheet shows them by default: whole numbers without a
// fraction, others in their shortest exact form.
QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString numberText(const QString &raw)
{
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);
    return ok ? numberText(value) : raw;
}

// "AB12" → column 27 (0-based), row 11 (0-based); false when malformed.
bool parseCellRef(QStringRef ref, int *column, int *row)
{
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
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + QLatin1Char('/') + target);
}

QString relsPathOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1)
           + QStringLiteral(".rels");
}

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

// The zip package of an .xlsx file; every entry is read whole but never
// beyond the byte limit, whatever its header claims.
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

    Result read(const QString &name, QByteArray *out)
    {
        out->clear();
        if (!m_zip.setCurrentFile(name))
            return Missing;
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            return Corrupt;
        if (file.usize() > m_maxBytes)
            return TooBig;
        char chunk[64 * 1024];
        for (;;) {
            const qint64 n = file.read(chunk, sizeof chunk);
            if (n < 0)
                return Corrupt;
            if (n == 0)
                break;
            if (out->size() + n > m_maxBytes) {
                out->clear();
                return TooBig;
            }
            out->append(chunk, int(n));
        }
        file.close();
        if (file.getZipError() != UNZ_OK) {
            out->clear();
            return Corrupt;
        }
        return Ok;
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

    TokenType next()
    {
        const TokenType t = readNext();
        if (t == DTD)
            raiseError(QStringLiteral("DTD"));
        return hasError() ? Invalid : t;
    }
};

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

SheetReader::Format SheetReader::detectFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::Unknown;
    const QByteArray head = file.read(8);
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
        if (!row.isEmpty() && !row.first().isEmpty())
            column.append(row.first());
    }
    return column;
}

bool SheetReader::read(const QString &path)
{
    m_rows.clear();
    m_error.clear();
    m_sheetName.clear();
    m_fileName = QFileInfo(path).fileName();

    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件“%1”。").arg(m_fileName));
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
    m_rows.squeeze();
    m_sheetName.clear();
    m_error = message;
    return false;
}

bool SheetReader::store(int row, int column, const QString &value)
{
    if (row < 0 || column < 0)
        return fail(QStringLiteral("表格“%1”的内容有误，文件可能已损坏。").arg(m_fileName));
    if (row >= m_limits.maxRows)
        return fail(QStringLiteral("表格“%1”超过 %2 行，无法读取。").arg(m_fileName).arg(m_limits.maxRows));
    if (column >= m_limits.maxColumns)
        return fail(QStringLiteral("表格“%1”超过 %2 列，无法读取。").arg(m_fileName).arg(m_limits.maxColumns));
    if (value.isEmpty())
        return true;
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList &cells = m_rows[row];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = value;
    return true;
}

bool SheetReader::finishRows()
{
    int width = 0;
    for (const QStringList &row : qAsConst(m_rows))
        width = qMax(width, row.size());
    if (qint64(width) * m_rows.size() > m_limits.maxCells)
        return fail(QStringLiteral("表格“%1”的单元格过多，无法读取。").arg(m_fileName));
    for (QStringList &row : m_rows) {
        while (row.size() < width)
            row.append(QString());
    }
    return true;
}

bool SheetReader::readXlsx(const QString &path)
{
    const QString corrupt = QStringLiteral("无法读取表格“%1”：文件已损坏或不完整。").arg(m_fileName);
    Package package(path, m_limits.maxEntryBytes);
    if (!package.open())
        return fail(corrupt);

    auto readPart = [&](const QString &name, QByteArray *out, bool required) {
        switch (package.read(name, out)) {
        case Package::Ok:
            return true;
        case Package::Missing:
            if (!required)
                return true;
            return fail(corrupt);
        case Package::TooBig:
            return fail(QStringLiteral("表格“%1”中的数据过大（超过 %2 MB），已停止读取。")
                            .arg(m_fileName)
                            .arg(m_limits.maxEntryBytes / (1024 * 1024)));
        case Package::Corrupt:
            break;
        }
        return fail(corrupt);
    };
    const QString badXml = QStringLiteral("表格“%1”的内容格式有误，文件可能已损坏。").arg(m_fileName);

    // The package's relationships name the workbook part.
    QByteArray data;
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
    if (!readPart(relsPathOf(workbookPart), &relsData, true))
        return false;
    const QHash<QString, Relationship> rels = readRelationships(relsData, dirOf(workbookPart));

    QString sheetPart;
    {
        SafeXml xml(data);
        while (!xml.atEnd() && sheetPart.isEmpty()) {
            if (xml.next() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
                continue;
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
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
    for (const Relationship &rel : rels) {
        if (!rel.type.endsWith(QLatin1String("/sharedStrings")))
            continue;
        if (!readPart(rel.target, &data, true))
            return false;
        SafeXml xml(data);
        data.clear();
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
                if (shared.size() >= m_limits.maxSharedStrings)
                    return fail(QStringLiteral("表格“%1”中的文字超过 %2 条，无法读取。")
                                    .arg(m_fileName)
                                    .arg(m_limits.maxSharedStrings));
                shared.append(current);
            }
        }
        if (xml.hasError())
            return fail(badXml);
        break;
    }

    if (!readPart(sheetPart, &data, true))
        return false;
    SafeXml xml(data);
    int row = -1;
    int column = -1;
    // Rows are padded up to their last filled cell as they are stored, so a
    // few far-right cells in many rows would cost far more than the cell
    // limit: the padding is counted while it grows, not once all rows are in.
    qint64 paddedCells = 0;
    while (!xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
            if (row >= m_limits.maxRows)
                return store(row, 0, QString());
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        const QString type = attrs.value(QLatin1String("t")).toString();
        int refColumn = 0, refRow = 0;
        if (parseCellRef(attrs.value(QLatin1String("r")), &refColumn, &refRow)) {
            column = refColumn;
            row = refRow;
        } else {
            ++column;
            row = qMax(row, 0);
        }
        QString raw;
        QString inlineText;
        bool haveValue = false;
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
            return fail(badXml);

        QString value;
        if (type == QLatin1String("s")) {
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
            value = raw;
        } else if (haveValue) {
            value = numberText(raw);
        }
        if (!value.isEmpty() && row >= 0 && column >= 0 && row < m_limits.maxRows
            && column < m_limits.maxColumns) {
            const int width = row < m_rows.size() ? m_rows.at(row).size() : 0;
            if (column >= width)
                paddedCells += column + 1 - width;
            if (paddedCells > m_limits.maxCells)
                return fail(QStringLiteral("表格“%1”的单元格过多，无法读取。").arg(m_fileName));
        }
        if (!store(row, column, value))
            return false;
    }
    if (xml.hasError())
        return fail(badXml);
    return finishRows();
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
    if (rows > unsigned(m_limits.maxRows))
        return store(m_limits.maxRows, 0, QString());
    if (columns > m_limits.maxColumns)
        return store(0, m_limits.maxColumns, QString());
    if (qint64(rows) * columns > m_limits.maxCells)
        return fail(QStringLiteral("表格“%1”的单元格过多，无法读取。").arg(m_fileName));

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
                value = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
                break;
            default:
                break;
            }
            if (!store(int(r), int(c), value))
                return false;
        }
    }
    return finishRows();
}
