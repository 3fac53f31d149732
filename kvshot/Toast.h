#pragma once

#include <QList>
#include <QString>

class QWidget;

// A message without buttons that closes itself after `ms` milliseconds.
// It does not block: the caller goes on while the message is shown.
QWidget *showToast(const QString &message, int ms);

// The messages on the screen now, to be hidden before the screen is read:
// a confirmation of the last capture is no part of the next one.
QList<QWidget *> shownToasts();
