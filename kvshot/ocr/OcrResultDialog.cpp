/*
 * Builds a dialog that shows recognised text in an editable plain-text box, with one button that
 * copies the box's whole current content to the clipboard and one that closes it; text() hands
 * back whatever the user left in the box, corrections included.
 */
#include "OcrResultDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

OcrResultDialog::OcrResultDialog(const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_edit(new QTextEdit(this))
{
    setObjectName(QStringLiteral("ocrResultDialog"));
    setWindowTitle(QStringLiteral("提取文字结果"));
    resize(500, 400);
    auto *layout = new QVBoxLayout(this);
    // Rich text is refused, so a paste inserts only plain text and toPlainText gives back what the
    // user sees.
    m_edit->setAcceptRichText(false);
    m_edit->setPlainText(text);
    layout->addWidget(m_edit);
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("复制全部"), this);
    copy->setObjectName(QStringLiteral("copyAllButton"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_edit->toPlainText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

QString OcrResultDialog::text() const
{
    return m_edit->toPlainText();
}
