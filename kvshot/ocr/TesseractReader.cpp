#include "TesseractReader.h"

#include <QImage>
#include <QRegularExpression>

#include <tesseract/baseapi.h>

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

// The usual height of the picture's lines of text, from Tesseract's layout
// analysis; 0 when it finds none.
int typicalLineHeight(tesseract::TessBaseAPI *api)
{
    std::unique_ptr<tesseract::PageIterator> it(api->AnalyseLayout());
    if (!it)
        return 0;
    std::vector<int> heights;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            heights.push_back(bottom - top);
    } while (it->Next(tesseract::RIL_TEXTLINE));
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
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
    const int lineHeight = typicalLineHeight(&api);
    if (lineHeight > 0 && (lineHeight < smallLine || lineHeight > largeLine)) {
        const qreal factor = qBound(0.25, qreal(goodLineHeight) / lineHeight, 3.0);
        grey = picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
        setImage(&api, grey);
    }
    if (api.Recognize(nullptr) != 0) {
        *error = QStringLiteral("本机文字识别失败。");
        return QString();
    }
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    api.End();
    return joinChinese(QString::fromUtf8(text ? text.get() : ""));
}

} // namespace TesseractReader
