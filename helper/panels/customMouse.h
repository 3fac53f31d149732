#pragma once

#include <QDialog>
#include <QPixmap>

namespace Ui {
class customMouse;
}
class SystemCursor;

// The big cursor: a large picture of a pen or pointer, turned by 10 degrees,
// that the main window moves with the mouse so that a class can see where
// the teacher points.
//
// While it is shown with a picture the system arrow is hidden; hiding the
// window, destroying it or the program ending in any way gives the arrow
// back, so the desktop is never left without a pointer. It never takes the
// keyboard focus and lets every click through to whatever lies below it.
// Without a compositing manager its corners would show black, so the window
// is cut to the visible part of its picture.
class customMouse : public QDialog
{
    Q_OBJECT

public:
    explicit customMouse(QWidget *parent = nullptr);
    ~customMouse() override;

    // Sets the picture and its size (kept between 25 and 300). `name` is
    // one of the cursor pictures ("pen5.png") or the path of a picture file:
    // an absolute path, or one that holds ":/". A picture that does not load
    // gives the default pen. An empty name changes nothing.
    void setMouseType(int size, QString name);

    // The picture shown, turned, before it is scaled to the window.
    QPixmap picture() const { return m_picture; }

public slots:
    // Places the picture so that the pen's tip sits at the global pointer
    // position `pos`.
    void followPointer(const QPoint &pos);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(const QPixmap &picture);
    void updateMask();

    Ui::customMouse *ui;
    SystemCursor *m_arrow;
    QPixmap m_picture;
};
