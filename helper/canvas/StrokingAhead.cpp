#include "StrokingAhead.h"

#include <QGraphicsItem>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

namespace {
// A pool of the canvas's own, so that stroking waits for no other work of
// the program. Two workers keep ahead of the painting thread, which fills
// an outline in about the time a worker strokes one; more only take the
// cores of a busy machine from the painting thread.
QThreadPool* strokingPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 2));
        return true;
    }();
    Q_UNUSED(sized)
    return &pool;
}
}

class StrokingAhead::Worker : public QRunnable
{
public:
    explicit Worker(StrokingAhead* owner) : m_owner(owner) { setAutoDelete(false); }
    void run() override
    {
        StrokingAhead* owner = m_owner;
        owner->work();
        // The owner may delete this worker as soon as it is told.
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        ++owner->m_workersDone;
        owner->m_workerDone.notify_all();
    }

private:
    StrokingAhead* m_owner;
};

StrokingAhead::StrokingAhead(const QList<QGraphicsItem*>& items)
{
    m_firstJob.reserve(items.size() + 1);
    for (QGraphicsItem* item : items) {
        m_firstJob.append(int(m_jobs.size()));
        collect(item);
    }
    m_firstJob.append(int(m_jobs.size()));
    // One stroke is stroked where it is painted.
    if (m_jobs.size() < 2)
        return;
    QThreadPool* pool = strokingPool();
    const int workers = qMin(pool->maxThreadCount(), int(m_jobs.size()) - 1);
    for (int i = 0; i < workers; ++i) {
        m_workers.push_back(std::make_unique<Worker>(this));
        pool->start(m_workers.back().get());
    }
}

StrokingAhead::~StrokingAhead()
{
    // What is left unclaimed stays so; workers not yet started never run.
    m_next = int(m_jobs.size());
    int started = 0;
    for (const std::unique_ptr<Worker>& worker : m_workers) {
        if (!strokingPool()->tryTake(worker.get()))
            ++started;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_workerDone.wait(lock, [this, started] { return m_workersDone >= started; });
}

void StrokingAhead::collect(QGraphicsItem* item)
{
    if (auto* stroke = dynamic_cast<GraphicsPenPath*>(item)) {
        m_jobs.emplace_back();
        Job& job = m_jobs.back();
        if (stroke->outlineWork(&job.work))
            job.stroke = stroke;
        else
            m_jobs.pop_back();
    }
    for (QGraphicsItem* child : item->childItems())
        collect(child);
}

void StrokingAhead::work()
{
    const int count = int(m_jobs.size());
    for (int i = m_next++; i < count; i = m_next++) {
        Job& job = m_jobs[size_t(i)];
        int waiting = Waiting;
        if (!job.state.compare_exchange_strong(waiting, Stroking))
            continue;
        job.work.make();
        job.state = Made;
    }
}

void StrokingAhead::handOver(int index)
{
    for (int i = m_firstJob.value(index); i < m_firstJob.value(index + 1); ++i) {
        Job& job = m_jobs[size_t(i)];
        int state = Waiting;
        if (job.state.compare_exchange_strong(state, Taken)) {
            job.work.make();
            job.stroke->takeOutlines(&job.work);
        } else if (state == Made) {
            job.stroke->takeOutlines(&job.work);
        } else {
            // A worker began it but has not finished (on a busy machine it
            // may not run for a while): stroked here too rather than waited
            // for, and the worker's outlines are dropped with the job.
            GraphicsPenPath::OutlineWork own;
            if (job.stroke->outlineWork(&own)) {
                own.make();
                job.stroke->takeOutlines(&own);
            }
        }
    }
}
