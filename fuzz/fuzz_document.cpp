// libFuzzer entry for the *.lumo document reader: every input is read into
// new pages, written out again, read back, and all of it freed.
#include <QApplication>
#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "DrawScene.h"
#include "GraphicsPolygonItem.h"
#include "LumoDocument.h"

namespace {
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

void dropDeferred()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void fail(const char* what, const QByteArray& saved = QByteArray())
{
    std::fprintf(stderr, "fuzz_document: %s\n", what);
    if (!saved.isEmpty())
        std::fprintf(stderr, "The document as saved:\n%s\n", saved.constData());
    std::abort();
}

// What a read shows of a document: its report and every shape's points.
QString outcome(const LumoReadResult& result)
{
    QString text = result.summary() + QStringLiteral("|%1|%2|%3|%4")
                                          .arg(result.isDocument())
                                          .arg(result.pages().size())
                                          .arg(result.shapeCount())
                                          .arg(result.currentIndex());
    for (DrawScene* page : result.pages()) {
        text += QLatin1Char('/');
        for (QGraphicsItem* item : page->items(Qt::AscendingOrder)) {
            if (const auto* shape = dynamic_cast<const GraphicsPolygonItem*>(item)) {
                for (const QPointF& p : shape->points())
                    text += QStringLiteral(" %1,%2").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
                text += QLatin1Char(';');
            }
        }
    }
    return text;
}

// A document read a page per thread (where it allows that), with its
// points read ahead of the parser, reads as it does at once: the same
// document followed by a comment of blanks of another length, whose last
// line is the same. Blanks, so that the padding means the same wherever
// the document leaves off.
void readsAsAtOnce(const QByteArray& bytes)
{
    // Only a document read as UTF-8, where blanks stay blanks.
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE") || bytes.left(4).contains('\0'))
        return;
    const QByteArray declaration = bytes.startsWith("<?xml") ? bytes.left(bytes.indexOf("?>")).toLower() : QByteArray();
    if (declaration.contains("encoding") && !declaration.contains("utf-8"))
        return;
    const auto padded = [&bytes](int length) { return bytes + "\n<!--" + QByteArray(length, ' ') + "\n-->\n"; };
    const QString atOnce = outcome(LumoDocumentReader::read(padded(1)));
    const QString perPage = outcome(LumoDocumentReader::read(padded(1024 * 1024)));
    dropDeferred();
    if (atOnce != perPage) {
        std::fprintf(stderr, "At once: %s\nPage per thread: %s\n", qPrintable(atOnce), qPrintable(perPage));
        fail("a document reads otherwise a page per thread");
    }
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    // Pages are graphics scenes: they need the application object. It is
    // never destroyed, since the offscreen platform of Qt 5.15 leaks its
    // screen when the application goes.
    static int appArgc = 1;
    static char* appArgv[] = {argc && *argc > 0 ? (*argv)[0] : const_cast<char*>("fuzz_document"), nullptr};
    static QApplication* app = new QApplication(appArgc, appArgv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    LumoReadResult result = LumoDocumentReader::read(&input);
    (void)result.summary();
    if (result.isDocument()) {
        if (result.pages().isEmpty())
            fail("a document without pages");
        if (result.currentIndex() < 0 || result.currentIndex() >= result.pages().size())
            fail("the current page lies outside the pages read");

        // What was read can be saved, and the saved document opens with the
        // same pages.
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        LumoDocumentWriter writer(result.pages(), result.currentIndex(), result.windowSize());
        if (!writer.write(&output))
            fail("pages read could not be written");
        output.close();
        output.open(QIODevice::ReadOnly);
        const LumoReadResult again = LumoDocumentReader::read(&output);
        if (!again.isDocument() || again.pages().size() != result.pages().size())
            fail("a saved document does not open with the same pages", output.data());
        // Every shape read comes back: nothing is saved that cannot be read.
        if (again.shapeCount() != result.shapeCount())
            fail("a saved document does not open with the same shapes", output.data());
        if (!again.errorString().isEmpty())
            fail("a saved document does not open without an error", output.data());
        if (again.currentIndex() != result.currentIndex())
            fail("a saved document does not open on the same page", output.data());
    }
    result = LumoReadResult();
    dropDeferred();
    readsAsAtOnce(bytes);
    return 0;
}
