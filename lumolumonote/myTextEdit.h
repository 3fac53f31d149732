#pragma once

#include <QPlainTextEdit>

// The notepad's editing area: a plain-text editor with its own context
// menu, Control+wheel zoom, and opening files by double click or drop.
// It decides nothing itself; every request leaves as a signal.
class myTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit myTextEdit(QWidget *parent = nullptr);

    void showContextMenu();

signals:
    void isZoomin();
    void isZoomout();
    void newFile();
    void openFile(const QString &filePath = QString());
    void saveFile();
    void toTrans(const QString &name);
    void startAi();
    // Text is about to be pasted or dropped in.
    void textArriving(const QString &text);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};
