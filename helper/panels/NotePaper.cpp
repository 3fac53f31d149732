/*
 * The text tool's floating editor box. Its height follows the text: each text change or move calls
 * fitToText, which sizes the editor to the document and the dialog to the editor, bounded by the
 * screen below. Where no compositor runs, showEvent turns on painting the page beneath as the
 * background, and readPageBelow takes it again on each move, resize and show. A right click or
 * finishText reports size and colour through sendTextContent, and pointer entry or focus pulls the
 * keyboard to the editor.
 */
#include "NotePaper.h"
#include "ui_NotePaper.h"

#include "Compositor.h"
#include "FakeClick.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextCursor>
#include <QtMath>

NotePaper::NotePaper(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::NotePaper)
{
    ui->setupUi(this);
    // Tool, bypass and stay-on-top flags keep it frameless and above the page; the translucent
    // background lets the page show around the editor where a compositor exists.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint
                   | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocus(Qt::ActiveWindowFocusReason);
    ui->noteContent->setContextMenuPolicy(Qt::NoContextMenu);
    activateWindow();
}

NotePaper::~NotePaper()
{
    delete ui;
}

void NotePaper::setTextStyle(int size, const QColor &colour)
{
    // For example a size of 12 becomes 20 and 30 stays 30; the font, size and colour apply to text
    // typed from the cursor on.
    m_textSize = qMax(size, 20);
    m_textColor = colour;
    ui->noteContent->setFontFamily(QStringLiteral("Arial"));
    ui->noteContent->setFontPointSize(m_textSize);
    ui->noteContent->setTextColor(colour);
    update();
}

void NotePaper::setHtml(const QString &html)
{
    ui->noteContent->setHtml(html);
}

QString NotePaper::toPlainText() const
{
    return ui->noteContent->toPlainText();
}

void NotePaper::moveCursorToEnd()
{
    QTextCursor cursor = ui->noteContent->textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    ui->noteContent->setTextCursor(cursor);
    update();
}

void NotePaper::activateEditor()
{
    activateWindow();
    ui->noteContent->activateWindow();
    ui->noteContent->setFocus(Qt::OtherFocusReason);
    update();
}

void NotePaper::finishText()
{
    emit sendTextContent(m_textSize, m_textColor);
    hide();
}

bool NotePaper::clickAt(const QPoint &p)
{
    Q_UNUSED(p)
    return FakeClick::leftClick();
}

void NotePaper::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        // Unlike finishText, the box stays shown here; hiding it is left to whoever receives the
        // signal.
        emit sendTextContent(m_textSize, m_textColor);
        return;
    }
    QDialog::mousePressEvent(event);
}

void NotePaper::takeFocus()
{
    activateWindow();
    ui->noteContent->setFocus(Qt::OtherFocusReason);
}

void NotePaper::focusInEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    takeFocus();
}

void NotePaper::focusOutEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
}

void NotePaper::enterEvent(QEvent *event)
{
    // The pointer entering the box gives the editor the keyboard, so typing works without a click.
    Q_UNUSED(event)
    takeFocus();
}

void NotePaper::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    emit leaveNotepaper();
}

void NotePaper::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // The room left on the screen below the editor depends on where the
    // box stands.
    fitToText();
    // The screen area beneath has changed, so the background is taken again.
    readPageBelow();
}

void NotePaper::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    readPageBelow();
}

void NotePaper::showEvent(QShowEvent *event)
{
    // The page may have changed since the box was last open.
    m_showsPageBelow = m_pageBelow && !Compositor::isRunning();
    // m_showsPageBelow was just set (an empty PageBelow converts to false), so the background is
    // read for the current page before the base class handles the show.
    readPageBelow();
    QDialog::showEvent(event);
}

void NotePaper::setPageBelow(PageBelow pageBelow)
{
    m_pageBelow = std::move(pageBelow);
}

void NotePaper::readPageBelow()
{
    // A hidden box, or one a compositor shows through, keeps m_below null, and paintEvent then
    // leaves painting to the dialog.
    if (!m_showsPageBelow || !isVisible()) {
        m_below = QPixmap();
        return;
    }
    m_below = m_pageBelow(geometry());
    update();
}

void NotePaper::paintEvent(QPaintEvent *event)
{
    if (m_below.isNull())
        return QDialog::paintEvent(event);
    QPainter painter(this);
    // Source mode replaces the translucent backing with the grabbed pixels instead of blending
    // them over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(rect(), m_below);
}

void NotePaper::on_noteContent_textChanged()
{
    fitToText();
}

int NotePaper::roomBelowEditor() const
{
    // The screen under the box's centre, else the widget's own screen; with neither, the room is
    // unlimited.
    const QScreen *where = QGuiApplication::screenAt(geometry().center());
    if (!where)
        where = screen();
    if (!where)
        return QWIDGETSIZE_MAX;
    const QRect available = where->availableGeometry();
    // y() plus the editor's y is the editor's top on screen; for example an available bottom of
    // 1079, the box at y 900 and the editor at 10 give 1080 - 910 = 170 pixels.
    return available.bottom() + 1 - (y() + ui->noteContent->y());
}

// The editor is as high as its text, and the box reaches down to the
// editor's bottom edge, so every typed line is shown. Only where the screen
// ends does the editor stop growing; it then scrolls with the caret.
void NotePaper::fitToText()
{
    QTextEdit *editor = ui->noteContent;
    // For example a document 100.3 high with a frame width of 1 gives 101 + max(5, 3) = 106.
    const int textHeight = qCeil(editor->document()->size().height());
    // A frame widened by a style sheet must not cover the last line.
    int height = textHeight + qMax(5, 2 * editor->frameWidth() + 1);
    height = qMax(height, editor->minimumHeight());
    const int room = roomBelowEditor();
    if (height > room)
        height = qMax(room, editor->minimumHeight());
    editor->resize(editor->width(), height);
    const QRect editorArea = editor->geometry();
    // The dialog ends exactly at the editor's right and bottom edges.
    resize(editorArea.right() + 1, editorArea.bottom() + 1);
    editor->ensureCursorVisible();
    update();
}
