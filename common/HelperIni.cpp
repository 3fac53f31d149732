/*
 * Resolves the settings file under the current user's documents folder.
 */
#include "HelperIni.h"

#include <QStandardPaths>

QString HelperIni::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/helper/helper.ini");
}
