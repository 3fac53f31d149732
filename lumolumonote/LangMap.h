#pragma once

#include <QString>
#include <QStringList>

// Display names of the translation targets, in menu order, and the
// translation service's code for each.
namespace langMap {
const QStringList &names();
QString code(const QString &name);
}
