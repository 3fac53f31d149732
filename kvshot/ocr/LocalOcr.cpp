#include "LocalOcr.h"

#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <vector>

#include <omp.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

struct LocalOcr::Job
{
    QImage picture;
    std::atomic_bool cancelled{false};
    OcrOutcome outcome;
};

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

bool isCancelled(void *flag, int)
{
    const auto *cancelled = static_cast<const std::atomic_bool *>(flag);
    return cancelled && cancelled->load();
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

QString LocalOcr::languages()
{
    return QStringLiteral("chi_sim+eng");
}

LocalOcr::LocalOcr(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<OcrOutcome>();
}

LocalOcr::~LocalOcr()
{
    for (const std::shared_ptr<Job> &job : qAsConst(m_jobs))
        job->cancelled = true;
    for (QThread *thread : qAsConst(m_threads)) {
        thread->disconnect(this);
        thread->wait();
        delete thread;
    }
}

void LocalOcr::start(const QImage &picture)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->picture = picture;
    QThread *thread = QThread::create([job] { job->outcome = read(job->picture, &job->cancelled); });
    connect(thread, &QThread::finished, this, [this, thread, job] {
        m_threads.removeOne(thread);
        m_jobs.removeOne(job);
        thread->deleteLater();
#ifdef __GLIBC__
        // The models took some 80 MB on the reading thread's heap; an idle
        // tool gives them back to the system.
        malloc_trim(0);
#endif
        if (thread != m_current)
            return; // dropped
        m_current = nullptr;
        m_job.reset();
        emit finished(job->outcome);
    });
    m_current = thread;
    m_job = job;
    m_threads.append(thread);
    m_jobs.append(job);
    thread->start(QThread::LowPriority);
}

void LocalOcr::cancel()
{
    if (m_job)
        m_job->cancelled = true;
    m_job.reset();
    m_current = nullptr;
}

OcrOutcome LocalOcr::read(const QImage &picture, const std::atomic_bool *cancelled)
{
    // Tesseract's parallel loops ask for more threads than a busy computer
    // has free, and those threads spin while they wait: a reading then takes
    // many times longer. With dynamic adjustment each loop gets only the
    // processors the load leaves free. A user's own choice stands.
    if (qEnvironmentVariableIsEmpty("OMP_DYNAMIC"))
        omp_set_dynamic(1);

    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, languages().toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return OcrOutcome::failed(
            QStringLiteral("本机文字识别不可用：没有找到 Tesseract 的语言数据 %1"
                           "（Debian 软件包 tesseract-ocr-chi-sim 与 tesseract-ocr-eng）。")
                .arg(languages()));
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
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &isCancelled;
    monitor.cancel_this = const_cast<std::atomic_bool *>(cancelled);
    const int status = api.Recognize(&monitor);
    if (cancelled && cancelled->load())
        return OcrOutcome::failed(QStringLiteral("识别已取消。"));
    if (status != 0)
        return OcrOutcome::failed(QStringLiteral("本机文字识别失败。"));
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    api.End();
    return OcrOutcome::read(joinChinese(QString::fromUtf8(text ? text.get() : "")));
}
