#pragma once

#include "OcrOutcome.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// Text recognition on this computer, with Tesseract's Chinese and English
// models: nothing leaves the machine and no network is needed. A picture is
// read on a thread of its own, so the capture stays usable meanwhile.
class LocalOcr : public QObject
{
    Q_OBJECT

public:
    // The models read, in Tesseract's naming.
    static QString languages();

    explicit LocalOcr(QObject *parent = nullptr);
    // Stops a reading under way and waits for its thread.
    ~LocalOcr() override;

    // Reads the picture; a reading under way is dropped.
    void start(const QImage &picture);
    // Drops the reading under way: it reports nothing.
    void cancel();
    bool isRunning() const { return m_current != nullptr; }

    // Reads the picture on the calling thread, stopping early once
    // `cancelled` is set.
    static OcrOutcome read(const QImage &picture, const std::atomic_bool *cancelled = nullptr);

signals:
    void finished(const OcrOutcome &outcome);

private:
    struct Job;

    QThread *m_current = nullptr;
    std::shared_ptr<Job> m_job;
    QList<QThread *> m_threads; // the current one and dropped ones still ending
    QList<std::shared_ptr<Job>> m_jobs;
};
