#pragma once

#include <QDialog>

class QTextEdit;

// The recognised text of several lines, to read, correct and copy.
class OcrResultDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OcrResultDialog(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QTextEdit *m_edit;
};
