#pragma once

#include <QString>

class QImage;

// Reads the text of a picture with Tesseract's Chinese and English models.
// Used by the kvshot-ocr program, so that the models' memory and threads
// never stay in the resident tool.
namespace TesseractReader {

// The models read, in Tesseract's naming.
QString languages();

// The text, or a null string with the reason in `error`.
QString read(const QImage &picture, QString *error);

} // namespace TesseractReader
