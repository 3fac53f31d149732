#include "RenameListReader.h"

#include "SheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <climits>

namespace {

constexpr qint64 maxTextBytes = 16 * 1024 * 1024;

QString decodeLine(const QByteArray &line)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(line.constData(), line.size(), &state);
    if (state.invalidChars == 0)
        return text;
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    return gbk ? gbk->toUnicode(line) : text;
}

} // namespace

bool RenameListReader::isTextFile(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

QStringList RenameListReader::namesFromText(const QByteArray &data)
{
    QStringList names;
    QByteArray body = data;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QList<QByteArray> lines = body.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() && i == lines.size() - 1)
            break; // after the last line break
        if (line.isEmpty() || line == "\t")
            continue;
        QString name = decodeLine(line);
        name.remove(QLatin1Char('\t'));
        name.remove(QLatin1Char(' '));
        names.append(name.isEmpty() ? QString() : name);
    }
    return names;
}

QStringList RenameListReader::namesFromRows(const QVector<QStringList> &rows)
{
    // The list starts at the first row and column that hold anything, so a
    // sheet whose data begins lower down or further right reads the same.
    int firstRow = -1, lastRow = -1, firstColumn = INT_MAX;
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
    for (int r = firstRow; firstRow >= 0 && r <= lastRow; ++r) {
        const QStringList &row = rows.at(r);
        const QString name = (row.value(firstColumn) + row.value(firstColumn + 1)).trimmed();
        names.append(name.isEmpty() ? QString() : name);
    }
    return names;
}

bool RenameListReader::read(const QString &path)
{
    m_names.clear();
    m_error.clear();
    if (isTextFile(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("无法打开名单文件：") + file.errorString();
            return false;
        }
        if (file.size() > maxTextBytes) {
            m_error = QStringLiteral("名单文件太大");
            return false;
        }
        m_names = namesFromText(file.readAll());
    } else {
        SheetReader sheet;
        if (!sheet.read(path)) {
            m_error = sheet.errorString();
            return false;
        }
        m_names = namesFromRows(sheet.rows());
    }
    bool anyName = false;
    for (const QString &name : qAsConst(m_names))
        anyName = anyName || !name.isNull();
    if (!anyName) {
        m_names.clear();
        m_error = QStringLiteral("名单中没有可用的名称！");
        return false;
    }
    return true;
}
