#include "TesseractReader.h"

#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Tesseract reads Chinese best when a line of text is about 30 pixels high:
// screen text is smaller, a heading larger, and both are read wrong more
// often unless the picture is scaled first.
constexpr int goodLineHeight = 30;
constexpr int smallLine = 20;
constexpr int largeLine = 40;

// What Tesseract's layout analysis finds in the picture.
struct Layout
{
    // The usual height of the lines of text; 0 when there are none.
    int lineHeight = 0;
    // The words of lines were put into blocks side by side, a word space
    // apart: text in a fixed-width font (an editor, a terminal) whose words
    // stand in columns is taken for a table, and reading it block by block
    // gives every first word, then every second one. Such text is read as
    // one block of lines instead. Columns of a page lie further apart.
    bool rowsSplit = false;
};

Layout analyseLayout(tesseract::TessBaseAPI *api)
{
    Layout layout;
    std::unique_ptr<tesseract::PageIterator> it(api->AnalyseLayout());
    if (!it)
        return layout;
    struct Line
    {
        int block, left, top, right, bottom;
    };
    std::vector<Line> lines;
    int block = -1;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK))
            ++block;
        Line line{block, 0, 0, 0, 0};
        if (it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom))
            lines.push_back(line);
    } while (it->Next(tesseract::RIL_TEXTLINE));
    if (lines.empty())
        return layout;
    std::vector<int> heights;
    for (const Line &line : lines)
        heights.push_back(line.bottom - line.top);
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    layout.lineHeight = heights[heights.size() / 2];

    int continued = 0;
    for (const Line &a : lines) {
        for (const Line &b : lines) {
            if (a.block == b.block)
                continue;
            const int height = std::max(a.bottom - a.top, b.bottom - b.top);
            const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const int gap = b.left - a.right;
            if (2 * overlap >= std::min(a.bottom - a.top, b.bottom - b.top) && gap >= 0
                && 2 * gap <= 3 * height) {
                ++continued;
                break;
            }
        }
    }
    layout.rowsSplit = continued >= 2 && 4 * continued >= int(lines.size());
    return layout;
}

// The text of a picture read as one block: its lines one below the other,
// with an empty line only where the picture has one. Tesseract's own text
// would set an empty line after any line it takes for a paragraph's last,
// which in such text is nearly every line.
QString linesOfBlock(tesseract::TessBaseAPI *api)
{
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it)
        return QString();
    QStringList lines;
    int lastBottom = -1;
    int lastHeight = 0;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        const std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!utf8 || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            continue;
        QString line = QString::fromUtf8(utf8.get());
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (lastBottom >= 0 && top - lastBottom > lastHeight)
            lines << QString();
        lines << line;
        lastBottom = bottom;
        lastHeight = bottom - top;
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines.join(QLatin1Char('\n'));
}

void setImage(tesseract::TessBaseAPI *api, const QImage &grey)
{
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api->SetSourceResolution(300);
}

// Tesseract may set a space between two Chinese characters; Chinese text
// has none.
QString joinChinese(QString text)
{
    static const QRegularExpression gap(
        QStringLiteral("(?<=[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]) +"
                       "(?=[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}])"));
    return text.remove(gap);
}

} // namespace

namespace TesseractReader {

QString languages()
{
    return QStringLiteral("chi_sim+eng");
}

QString read(const QImage &picture, QString *error)
{
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, languages().toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        *error = QStringLiteral("本机文字识别不可用：没有找到 Tesseract 的语言数据 %1"
                                "（Debian 软件包 tesseract-ocr-chi-sim 与 tesseract-ocr-eng）。")
                     .arg(languages());
        return QString();
    }
    api.SetVariable("preserve_interword_spaces", "1");
    api.SetPageSegMode(tesseract::PSM_AUTO);
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    setImage(&api, grey);
    Layout layout = analyseLayout(&api);
    if (layout.lineHeight > 0 && (layout.lineHeight < smallLine || layout.lineHeight > largeLine)) {
        const qreal factor = qBound(0.25, qreal(goodLineHeight) / layout.lineHeight, 3.0);
        grey = picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
        setImage(&api, grey);
        layout = analyseLayout(&api);
    }
    if (layout.rowsSplit) {
        api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        setImage(&api, grey); // the layout found is dropped
    }
    if (api.Recognize(nullptr) != 0) {
        *error = QStringLiteral("本机文字识别失败。");
        return QString();
    }
    QString text;
    if (layout.rowsSplit) {
        text = linesOfBlock(&api);
    } else {
        const std::unique_ptr<char[]> utf8(api.GetUTF8Text());
        text = QString::fromUtf8(utf8 ? utf8.get() : "");
    }
    api.End();
    return joinChinese(text);
}

} // namespace TesseractReader
