/*
 * Runs the kvshot-ocr program once for each start(). The picture goes to its standard input as
 * BMP, and one finished() signal carries either the text read from standard output or a failure
 * message. A timer, cancel() and the destructor can end a run early, and whichever path ends it
 * first clears m_process, so the process's later signals are ignored.
 */
#include "LocalOcr.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTimer>

QString LocalOcr::program()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The program is looked for beside the executable, then in ../libexec/kvshot; when neither is
    // executable, KVSHOT_OCR_BUILT is returned as it stands.
    for (const QString &candidate : {dir + QStringLiteral("/kvshot-ocr"),
                                     dir + QStringLiteral("/../libexec/kvshot/kvshot-ocr")}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStringLiteral(KVSHOT_OCR_BUILT);
}

LocalOcr::LocalOcr(QObject *parent)
    : QObject(parent)
    , m_timeout(new QTimer(this))
{
    qRegisterMetaType<OcrOutcome>();
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        cancel();
        emit finished(OcrOutcome::failed(
            QStringLiteral("本机文字识别超时（%1 秒内没有完成）。").arg(timeoutMs / 1000)));
    });
}

LocalOcr::~LocalOcr()
{
    cancel();
}

void LocalOcr::start(const QImage &picture)
{
    // Only one run at a time: a previous one is killed without a finished() signal.
    cancel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");

    m_process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tesseract's parallel loops ask for more threads than a busy computer
    // has free, and those threads spin while they wait: a reading then takes
    // many times longer. Dynamic adjustment gives each loop only the
    // processors the load leaves free. A user's own choice stands.
    if (!environment.contains(QStringLiteral("OMP_DYNAMIC")))
        environment.insert(QStringLiteral("OMP_DYNAMIC"), QStringLiteral("true"));
    m_process->setProcessEnvironment(environment);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &LocalOcr::onFinished);
    // QProcess emits no finished() when the program cannot start, so that case goes to
    // onFinished() here.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFinished();
    });
    m_process->start(program(), QStringList());
    // QProcess buffers writes made before the process has started; closing the write channel gives
    // the program end of input.
    m_process->write(bytes);
    m_process->closeWriteChannel();
    m_timeout->start(timeoutMs);
}

void LocalOcr::cancel()
{
    m_timeout->stop();
    if (!m_process)
        return;
    QProcess *process = m_process;
    // m_process is cleared and the process disconnected before kill(), so its finished() cannot
    // reach onFinished() and report a result.
    m_process = nullptr;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(3000);
    delete process;
}

void LocalOcr::onFinished()
{
    if (!m_process)
        return;
    m_timeout->stop();
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    // deleteLater() is used because this runs inside the process's own signal; its error, status
    // and output stay readable until then.
    process->deleteLater();
    if (process->error() == QProcess::FailedToStart) {
        emit finished(OcrOutcome::failed(
            QStringLiteral("本机文字识别不可用：无法启动 %1（%2）。").arg(program(), process->errorString())));
        return;
    }
    // A crash or a nonzero exit reports the program's trimmed standard error, or a general message
    // when that is empty.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        const QString reason = QString::fromUtf8(process->readAllStandardError()).trimmed();
        emit finished(OcrOutcome::failed(reason.isEmpty() ? QStringLiteral("本机文字识别失败。") : reason));
        return;
    }
    emit finished(OcrOutcome::read(QString::fromUtf8(process->readAllStandardOutput())));
}
