#include "NameListReader.h"

#include "SheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

QString NameListReader::classNameOf(const QString &path)
{
    const QString file = path.split(QLatin1Char('/')).last();
    return file.split(QLatin1Char('.')).first();
}

QString NameListReader::detectTextCodec(const QByteArray &line)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    if (!utf8)
        return QStringLiteral("UTF8");
    QTextCodec::ConverterState state;
    utf8->toUnicode(line.constData(), line.size(), &state);
    // Bytes left over at the end begin a sequence the line never finishes:
    // that is not UTF-8 either (a last line without a line end can stop so).
    return state.invalidChars > 0 || state.remainingChars > 0 ? QStringLiteral("GBK")
                                                              : QStringLiteral("UTF8");
}

QString NameListReader::decodeLine(const QByteArray &line, QTextCodec *gbk, QTextCodec *utf8)
{
    QTextCodec *codec = detectTextCodec(line) == QLatin1String("GBK") ? gbk : utf8;
    if (!codec)
        codec = utf8;
    if (!codec)
        return QString::fromLatin1(line);
    return codec->toUnicode(line);
}

bool NameListReader::read(const QString &path)
{
    m_names.clear();
    m_error.clear();
    m_notice.clear();
    m_className = path.isEmpty() ? QString() : classNameOf(path);
    if (path.isEmpty())
        return false;
    const QString extension = path.split(QLatin1Char('.')).last();
    if (extension == QLatin1String("txt")) {
        // A workbook saved under a .txt name is still read as a workbook.
        if (SheetReader::detectFormat(path) != SheetReader::Format::Unknown)
            return readWorkbook(path);
        return readText(path);
    }
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx"))
        return readWorkbook(path);
    return false;
}

bool NameListReader::readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件：%1").arg(QFileInfo(path).fileName());
        return false;
    }
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QTextCodec *utf8 = QTextCodec::codecForName("UTF8");
    bool first = true;
    while (!file.atEnd()) {
        if (m_names.size() == maxTextNames) {
            m_notice = QStringLiteral("名单过长，只导入了前 %1 个姓名。").arg(maxTextNames);
            break;
        }
        // A line longer than any name is read in pieces; only the first
        // piece names a pupil.
        QByteArray line = file.readLine(4096);
        while (!line.endsWith('\n') && !file.atEnd()) {
            const QByteArray rest = file.readLine(4096);
            if (rest.endsWith('\n'))
                break;
        }
        if (first && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        first = false;
        QString name = decodeLine(line, gbk, utf8);
        for (int i = 0; i < name.size(); ++i) {
            if (name.at(i) == QLatin1Char('\r') || name.at(i) == QLatin1Char('\n')) {
                name.truncate(i);
                break;
            }
        }
        m_names.append(name);
    }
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
    if (!m_className.contains(QLatin1String("Sheet")) && !m_className.contains(QStringLiteral("班"))
        && !reader.sheetName().isEmpty())
        m_className = reader.sheetName();
    m_names = reader.firstColumn().toVector();
    return true;
}
