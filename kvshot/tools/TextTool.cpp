/*
 * Opens the context's shared text editor at a press and later turns its plain text into a
 * TextItem. Because press returns an empty step, the item only ever comes from commit.
 */
#include "TextTool.h"

#include <QFontMetrics>
#include <QTextEdit>

TextTool::TextTool(int editorWidth)
    : m_editorWidth(editorWidth)
{
}

AnnotationTool::Step TextTool::press(const ToolEvent &event, ToolContext &context)
{
    QTextEdit *editor = context.editor;
    // The font size follows the pen width: width 3 gives a bold font of 17 points.
    editor->setFont(QFont(QStringLiteral("Arial"), context.width + 14, QFont::Bold, false));
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, context.color);
    editor->setPalette(palette);
    editor->setGeometry(event.point().x(), event.point().y(), m_editorWidth, 40);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    return {};
}

QSharedPointer<DrawItem> TextTool::commit(const ToolContext &context)
{
    QTextEdit *editor = context.editor;
    // With no editor, or one already hidden, nothing is open, so a second commit in a row returns
    // null.
    if (!editor || editor->isHidden())
        return {};
    const QString text = editor->toPlainText();
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    // A hidden editor that kept the focus would swallow every key after.
    if (hadFocus || editor->hasFocus())
        editor->window()->setFocus(Qt::OtherFocusReason);
    editor->clear();
    if (text.trimmed().isEmpty())
        return {};
    const QFont font = editor->font();
    // The text's baseline sits one ascent plus five pixels below the editor's top edge, and five
    // pixels in from its left edge.
    const QPoint position(editor->x() + 5, editor->y() + QFontMetrics(font).ascent() + 5);
    return QSharedPointer<TextItem>::create(position, text, font, context.color, context.width);
}
