#pragma once

#include "OcrOutcome.h"

#include <QObject>

class QImage;
class QProcess;
class QTimer;

// Text recognition on this computer, with Tesseract's Chinese and English
// models: nothing leaves the machine and no network is needed. Each picture
// is read by the kvshot-ocr program, so the capture stays usable meanwhile
// and the models' memory goes with that process.
class LocalOcr : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 120000;

    // kvshot-ocr beside the running program or in its libexec folder, else
    // the one of the build.
    static QString program();

    explicit LocalOcr(QObject *parent = nullptr);
    ~LocalOcr() override;

    // Reads the picture; a reading under way is dropped.
    void start(const QImage &picture);
    // Drops the reading under way: it reports nothing.
    void cancel();
    bool isRunning() const { return m_process != nullptr; }

signals:
    void finished(const OcrOutcome &outcome);

private:
    void onFinished();

    QProcess *m_process = nullptr;
    QTimer *m_timeout;
};
