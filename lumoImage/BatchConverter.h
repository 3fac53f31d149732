#pragma once

#include "ConvertOptions.h"

#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QThreadPool>
#include <QVector>

#include <atomic>

// One batch run: converts every (source, target) pair on a pool of worker
// threads, one image per task, and reports once when all are done. The
// outcome is the same as converting the images one after another, since
// every target path is decided before the run starts, and the images that
// are converted at the same time never hold more memory together than the
// largest one alone could need, so a batch that fits one by one fits here.
class BatchConverter : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        int written = 0;
        int failed = 0;
        QStringList reasons; // "file: reason", in list order
        QVector<bool> done;  // per source: its file was written
    };

    explicit BatchConverter(QObject *parent = nullptr);
    ~BatchConverter() override;

    bool isRunning() const { return m_pending > 0; }

    // `targets` has one entry per source; a null target is counted as a
    // failure with `noTargetReason`.
    void start(const QStringList &sources, const QVector<QString> &targets,
               const ConvertOptions &options, const QString &noTargetReason);

    // Runs the same work on the calling thread; for comparison and tests.
    static Result convertSerially(const QStringList &sources, const QVector<QString> &targets,
                                  const ConvertOptions &options, const QString &noTargetReason);

signals:
    void finished(const BatchConverter::Result &result);

private:
    void taskDone();
    static Result collect(const QStringList &sources, const QVector<QString> &errors);

    // Megapixels the running tasks may hold at once.
    static constexpr int memoryBudget = 512;

    QThreadPool m_pool;
    QSemaphore m_memory{memoryBudget};
    QStringList m_sources;
    QVector<QString> m_errors; // null: written
    std::atomic<int> m_pending{0};
};

Q_DECLARE_METATYPE(BatchConverter::Result)
