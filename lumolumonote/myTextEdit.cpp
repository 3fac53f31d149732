/*
 * Fills the editing area's own context menu and turns wheel, double click and drop events into
 * signals. Each menu action either calls a QPlainTextEdit slot directly or emits a signal for the
 * window to handle.
 */
#include "myTextEdit.h"

#include "LangMap.h"

#include <QTextCursor>

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>

myTextEdit::myTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The custom policy turns the right click into a signal, so that showContextMenu replaces the
    // default menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this] { showContextMenu(); });
}

void myTextEdit::showContextMenu()
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("新建"), this, &myTextEdit::newFile);
    // An empty path asks the receiver to choose the file.
    menu.addAction(QStringLiteral("打开"), this, [this] { emit openFile(QString()); });
    menu.addAction(QStringLiteral("保存"), this, &myTextEdit::saveFile);
    menu.addSeparator();
    menu.addAction(QStringLiteral("撤消"), this, &QPlainTextEdit::undo);
    menu.addAction(QStringLiteral("重做"), this, &QPlainTextEdit::redo);
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切"), this, &QPlainTextEdit::cut);
    menu.addAction(QStringLiteral("复制"), this, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("粘贴"), this, &QPlainTextEdit::paste);
    // One undoable edit, unlike clear(), which also drops the
    // history: a slip of the mouse must not lose the text for good.
    menu.addAction(QStringLiteral("清除"), this, [this] {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        all.removeSelectedText();
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选"), this, &QPlainTextEdit::selectAll);
    QMenu *langs = menu.addMenu(QStringLiteral("翻译"));
    // One action per langMap name, each emitting its own name.
    for (const QString &name : langMap::names())
        langs->addAction(name, this, [this, name] { emit toTrans(name); });
    menu.addAction(QStringLiteral("AI助手"), this, &myTextEdit::startAi);
    // Blocks at the pointer until an action is chosen or the menu closes.
    menu.exec(QCursor::pos());
}

void myTextEdit::mouseDoubleClickEvent(QMouseEvent *)
{
    // The base class is not called, so a double click opens a file instead of selecting a word.
    emit openFile(QString());
}

void myTextEdit::wheelEvent(QWheelEvent *event)
{
    // The event's own modifiers: a Control released over another widget
    // must not leave the plain wheel zooming.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // Upward turns zoom in; a zero vertical delta counts as zoom out.
    if (event->angleDelta().y() > 0)
        emit isZoomin();
    else
        emit isZoomout();
    event->accept();
}

void myTextEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void myTextEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void myTextEdit::dropEvent(QDropEvent *event)
{
    // Only the first URL that is a local file is opened; the base class is not called, so no
    // dropped text goes into the document.
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (url.isLocalFile() && info.isFile()) {
            emit openFile(info.filePath());
            return;
        }
    }
}

void myTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Heard before the text goes in: it is laid out as it goes in.
    if (source->hasText())
        emit textArriving(source->text());
    QPlainTextEdit::insertFromMimeData(source);
}
