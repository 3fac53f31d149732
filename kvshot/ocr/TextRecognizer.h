#pragma once

#include "OcrOutcome.h"

#include <QImage>
#include <QObject>

class LocalOcr;
class OcrService;

// Reads the text of a picture: with the web OCR service when one is
// configured ([ocr] in kvshot's services.ini: url=https://host, apiKey=...),
// else on this computer. One reading at a time: a new one, or
// cancel(), drops the one under way, which then reports nothing.
class TextRecognizer : public QObject
{
    Q_OBJECT

public:
    static QString configPath();

    explicit TextRecognizer(QObject *parent = nullptr);

    // `key`, when not empty, is the service key the user set in the
    // settings dialog; it goes before the file's. A configured service
    // without a key or with an address that is not https gets nothing:
    // false, with the reason in `why`.
    bool recognize(const QImage &picture, const QString &key, QString *why);
    void cancel();
    bool isRunning() const;

signals:
    void finished(const OcrOutcome &outcome);

private:
    OcrService *m_service;
    LocalOcr *m_local;
};
