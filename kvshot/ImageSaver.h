#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Saving a picture under a name the user chooses. A name without a suffix
// gets the chosen filter's; the writer's result is checked and a failure
// is shown, never taken for success.
namespace ImageSaver {

// "shot" with the filter "Images (*.jpg)" becomes "shot.jpg".
QString withSuffix(const QString &fileName, const QString &selectedFilter);

// Writes the picture in the format of the name's suffix, through the
// suite's save routine: on any failure the old file stays as it was and
// *error holds the system's reason.
bool write(const QImage &image, const QString &fileName, QString *error);

// Asks for a name and writes the picture. True only when it was written;
// a cancelled dialog and a failed write (shown to the user) give false.
bool saveWithDialog(QWidget *parent, const QImage &image, const QString &title,
                    const QString &proposedName, const QString &filters);

} // namespace ImageSaver
