/*
 * Runs a batch of image conversions on a private thread pool and reports a single Result through
 * finished. start leaves a null error for every pair to convert and stores the no-target reason
 * for the rest, then queues one task per pair. Each task takes memory units from the semaphore,
 * converts, gives the units back and posts taskDone to the object's thread. The last taskDone
 * emits finished. collect turns the per-source errors into counts, reasons and done flags, and
 * convertSerially builds the same Result without threads.
 */
#include "BatchConverter.h"

#include "ImageConverter.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QRunnable>

BatchConverter::BatchConverter(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<BatchConverter::Result>();
}

BatchConverter::~BatchConverter()
{
    // Tasks not yet started are dropped first, so the destructor waits only for the running ones.
    m_pool.clear();
    m_pool.waitForDone();
}

void BatchConverter::start(const QStringList &sources, const QVector<QString> &targets,
                           const ConvertOptions &options, const QString &noTargetReason)
{
    Q_ASSERT(!isRunning());
    m_sources = sources;
    m_errors = QVector<QString>(sources.size());
    QVector<int> work;
    for (int i = 0; i < sources.size(); ++i) {
        if (targets.value(i).isNull())
            m_errors[i] = noTargetReason;
        else
            work.append(i);
    }
    if (work.isEmpty()) {
        // Even with nothing to convert, finished is posted through the event loop rather than
        // emitted here, so it never arrives before start returns.
        QMetaObject::invokeMethod(this, [this] {
            emit finished(collect(m_sources, m_errors));
        }, Qt::QueuedConnection);
        return;
    }
    m_pending = work.size();
    for (const int i : work) {
        const QString source = sources.at(i);
        const QString target = targets.at(i);
        // Each task writes only its own slot of m_errors.
        QString *slot = &m_errors[i];
        m_pool.start(QRunnable::create([this, source, target, options, slot] {
            const qint64 pixels = ImageConverter::workingPixels(source, options);
            // One unit per started megapixel, capped at the whole budget so that even the largest
            // image can run alone. For example, 3,000,000 pixels gives (3000000 >> 20) + 1 = 3
            // units.
            const int units = int(qBound<qint64>(1, (pixels >> 20) + 1, memoryBudget));
            m_memory.acquire(units);
            ImageConverter converter(options);
            if (!converter.convert(source, target))
                *slot = converter.errorString();
            m_memory.release(units);
            QMetaObject::invokeMethod(this, [this] { taskDone(); }, Qt::QueuedConnection);
        }));
    }
}

void BatchConverter::taskDone()
{
    // Queued calls bring every decrement to this thread. isRunning turns false exactly when
    // finished is about to be emitted.
    if (--m_pending == 0)
        emit finished(collect(m_sources, m_errors));
}

BatchConverter::Result BatchConverter::collect(const QStringList &sources,
                                               const QVector<QString> &errors)
{
    Result result;
    result.done = QVector<bool>(sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        // Only a null error counts as written. An empty but non-null reason still counts as a
        // failure.
        if (errors.at(i).isNull()) {
            ++result.written;
            result.done[i] = true;
        } else {
            ++result.failed;
            result.reasons.append(QFileInfo(sources.at(i)).fileName() + QStringLiteral("：")
                                  + errors.at(i));
        }
    }
    return result;
}

BatchConverter::Result BatchConverter::convertSerially(const QStringList &sources,
                                                       const QVector<QString> &targets,
                                                       const ConvertOptions &options,
                                                       const QString &noTargetReason)
{
    QVector<QString> errors(sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        if (targets.value(i).isNull()) {
            errors[i] = noTargetReason;
            continue;
        }
        ImageConverter converter(options);
        if (!converter.convert(sources.at(i), targets.at(i)))
            errors[i] = converter.errorString();
    }
    return collect(sources, errors);
}
