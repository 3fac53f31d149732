#pragma once

#include <QColor>
#include <QDialog>

class Ui_myPenType;

// The pop-up picker of pen types, stamps, colours and pen size opened from
// a menu's pen button. It applies nothing itself: every choice leaves as a
// signal, and when the mouse leaves it, it asks to be closed.
class myPenType : public QDialog
{
    Q_OBJECT

public:
    explicit myPenType(QWidget *parent = nullptr);
    ~myPenType() override;

    // Shows `size` in the slider and the size box, limited to what the
    // slider can show.
    void setPenSize(int size);

    // Closes and deletes the picker once control is back in the event loop
    // and none of its click handlers is still running; a handler may be
    // waiting in a modal dialog that the receiver of its signal opened.
    void deleteWhenIdle();

signals:
    void closeMyPenType();
    void sendString(QString str);
    void sendPenSize(int num);
    void sendPenColor(QColor color);
    void sendCustomColor();

protected:
    void leaveEvent(QEvent *event) override;

private slots:
    void on_customColorBtn_clicked();
    void on_myPenSize_textChanged(const QString &text);
    void on_penSizeSlider_valueChanged(int value);

private:
    class HandlerScope;
    friend class HandlerScope;

    // Hides and deletes the picker, handing its keyboard back.
    void leave();

    Ui_myPenType *ui;
    int m_runningHandlers = 0;
    bool m_deleteRequested = false;
};
