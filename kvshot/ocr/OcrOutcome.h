#pragma once

#include <QMetaType>
#include <QString>

// How one text recognition ended, whichever engine read the picture.
struct OcrOutcome
{
    enum Kind {
        Text,         // `text` holds what was read (possibly nothing)
        ServiceError, // the service refused or failed the job; `message` is its own word
        Failed        // nothing was read; `message` names the cause
    };

    Kind kind = Text;
    QString text;
    QString message;

    static OcrOutcome read(const QString &text) { return {Text, text, QString()}; }
    static OcrOutcome serviceError(const QString &message) { return {ServiceError, QString(), message}; }
    static OcrOutcome failed(const QString &message) { return {Failed, QString(), message}; }
};
Q_DECLARE_METATYPE(OcrOutcome)
