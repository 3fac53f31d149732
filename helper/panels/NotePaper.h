#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>

#include <functional>

namespace Ui {
class NotePaper;
}

// The floating, translucent text box of the text tool. The teacher types
// into its editor; a right click (or the main window through finishText)
// reports the text size and colour, and the main window then reads the
// plain text and places it on the page where the editor sits.
class NotePaper : public QDialog
{
    Q_OBJECT

public:
    explicit NotePaper(QWidget *parent = nullptr);
    ~NotePaper() override;

    // The editor writes in "Arial" at `size` points (never below 20) and
    // in `colour`.
    void setTextStyle(int size, const QColor &colour);
    void setHtml(const QString &html);
    QString toPlainText() const;
    void moveCursorToEnd();
    void activateEditor();
    // Reports the size and colour, then hides the box.
    void finishText();
    // One left click through the X server where the pointer is; `p` is
    // where the caller saw the pointer, the click does not move it there.
    bool clickAt(const QPoint &p);

    // What the page shows over a screen area. Without a compositing
    // manager the box's translucent pixels would show black: it paints the
    // page beneath it as its background instead.
    using PageBelow = std::function<QPixmap(const QRect &screenArea)>;
    void setPageBelow(PageBelow pageBelow);

    int textSize() const { return m_textSize; }
    QColor textColor() const { return m_textColor; }

signals:
    void leaveNotepaper();
    void sendTextContent(int size, QColor colour);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_noteContent_textChanged();

private:
    void takeFocus();
    void fitToText();
    int roomBelowEditor() const;
    // Takes the page beneath anew where no compositor shows it through.
    void readPageBelow();

    Ui::NotePaper *ui;
    int m_textSize = 20;
    QColor m_textColor;
    PageBelow m_pageBelow;
    QPixmap m_below;
    bool m_showsPageBelow = false;
};
