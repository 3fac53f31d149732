#pragma once

#include <QString>

class QWidget;

// A message without buttons that closes itself after `ms` milliseconds.
// It does not block: the caller goes on while the message is shown.
QWidget *showToast(const QString &message, int ms);
