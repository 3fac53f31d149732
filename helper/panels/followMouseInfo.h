#pragma once

#include <QColor>
#include <QDialog>

namespace Ui {
class followMouseInfo;
}
class QTimer;

// The cursor label: a small box beside the pointer that shows the pen type
// as an icon and the pen size, colour and alpha. It never takes the
// keyboard focus and lets clicks through; it is translucent only where a
// compositing manager runs.
class followMouseInfo : public QDialog
{
    Q_OBJECT

public:
    explicit followMouseInfo(QWidget *parent = nullptr);
    ~followMouseInfo() override;

    void setPenSize(int size);
    void setPenColor(QColor colour);
    void setPenAlpha(int alpha);
    // Shows the icon of a known pen type; other names keep the icon shown.
    void setPenType(QString name);

public slots:
    // Puts the box at the pointer, or to its left where it would run past
    // the right edge of a view `viewWidth` wide.
    void placeBesidePointer(const QPoint &pointer, int viewWidth);
    // Shows the box and hides it again `milliseconds` later; a new call
    // while it is up starts the time again. Returns at once.
    void showFor(int milliseconds = 1000);

private:
    Ui::followMouseInfo *ui;
    QTimer *m_hideTimer;
};
