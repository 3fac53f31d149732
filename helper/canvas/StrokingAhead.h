#pragma once

#include <QList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "GraphicsPenPath.h"

class QGraphicsItem;
class QRunnable;

// Strokes ahead of painting: the outlines of the pen strokes among items
// about to be painted are made on worker threads, in painting order, while
// the painting thread paints the items before them. Painting never waits
// for a worker: a stroke whose outlines are not made yet is stroked where
// it is painted, so a turn costs at most what stroking and painting in one
// thread cost. The workers touch no item: each strokes its own copy of a
// stroke's segments, and the outlines are handed to the stroke on the
// painting thread.
class StrokingAhead
{
public:
    // The items in the order they are painted, each with its children.
    explicit StrokingAhead(const QList<QGraphicsItem*>& items);
    // Waits for the workers that began.
    ~StrokingAhead();
    StrokingAhead(const StrokingAhead&) = delete;
    StrokingAhead& operator=(const StrokingAhead&) = delete;

    // No stroke among the items is to be stroked.
    bool isEmpty() const { return m_jobs.empty(); }
    // Hands their outlines to the strokes among the item at that place in
    // the list and its children; call it before the item is painted.
    void handOver(int index);

private:
    // Taken: the painting thread strokes it, and no worker touches it.
    enum State { Waiting, Stroking, Made, Taken };
    struct Job
    {
        GraphicsPenPath* stroke = nullptr;
        GraphicsPenPath::OutlineWork work;
        std::atomic<int> state{Waiting};
    };
    class Worker;

    void collect(QGraphicsItem* item);
    // Strokes the jobs no one has begun, in order, until none is left.
    void work();

    std::deque<Job> m_jobs;
    // The first job of each listed item, and one past the last.
    QVector<int> m_firstJob;
    std::atomic<int> m_next{0};
    std::vector<std::unique_ptr<Worker>> m_workers;
    // The workers that have finished, for the destructor to wait on.
    std::mutex m_mutex;
    std::condition_variable m_workerDone;
    int m_workersDone = 0;
};
