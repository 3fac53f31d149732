// Build tool: copies a Qt resource file, drawing once every SVG that the
// file names as a PNG (alias "….png") into a PNG of its own size, which the
// copy names instead. A program then decodes a small PNG at start where it
// would load the SVG renderer and draw each icon.
//
//   lumo_bake_pictures input.qrc output.qrc
//
// The PNGs are written beside the copy, under the input's relative paths.
// Every other file keeps its source, named by its absolute path.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

bool fail(const QString &message)
{
    std::fprintf(stderr, "lumo_bake_pictures: %s\n", qPrintable(message));
    return false;
}

// Draws an SVG as the program's own reader does: at its own size, by the SVG
// reader alone.
bool bake(const QString &svg, const QString &png)
{
    QImageReader reader(svg, "svg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("cannot draw %1: %2").arg(svg, reader.errorString()));
    if (!QDir().mkpath(QFileInfo(png).absolutePath()))
        return fail(QStringLiteral("cannot make the folder of %1").arg(png));
    QImageWriter writer(png, "png");
    if (!writer.write(image))
        return fail(QStringLiteral("cannot write %1: %2").arg(png, writer.errorString()));
    return true;
}

bool copy(const QString &inputPath, const QString &outputPath)
{
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(inputPath));
    const QDir sourceDir = QFileInfo(inputPath).absoluteDir();
    const QDir outputDir = QFileInfo(outputPath).absoluteDir();
    QByteArray text;
    QXmlStreamReader in(&input);
    QXmlStreamWriter out(&text);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeDTD(QStringLiteral("<!DOCTYPE RCC>"));
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("file")) {
            const QXmlStreamAttributes attributes = in.attributes();
            const QString path = in.readElementText().trimmed();
            QString named = sourceDir.absoluteFilePath(path);
            const QString alias = attributes.value(QLatin1String("alias")).toString();
            if (path.endsWith(QLatin1String(".svg")) && alias.endsWith(QLatin1String(".png"))) {
                const QString png = outputDir.absoluteFilePath(path.left(path.size() - 4) + QLatin1String(".png"));
                if (!bake(named, png))
                    return false;
                named = png;
            }
            out.writeStartElement(QStringLiteral("file"));
            out.writeAttributes(attributes);
            out.writeCharacters(named);
            out.writeEndElement();
        } else if (in.isStartElement()) {
            out.writeStartElement(in.name().toString());
            out.writeAttributes(in.attributes());
        } else if (in.isEndElement()) {
            out.writeEndElement();
        }
    }
    if (in.hasError())
        return fail(QStringLiteral("%1: %2").arg(inputPath, in.errorString()));
    out.writeEndDocument();

    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(text) != text.size())
        return fail(QStringLiteral("cannot write %1").arg(outputPath));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // No display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        fail(QStringLiteral("usage: lumo_bake_pictures input.qrc output.qrc"));
        return 2;
    }
    return copy(arguments.at(1), arguments.at(2)) ? 0 : 1;
}
