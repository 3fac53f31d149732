#pragma once

#include <QColor>
#include <QDialog>

class QAbstractSlider;
class QLineEdit;
class Ui_itemAttr;

// The small stay-on-top panel in which the teacher changes the pen size,
// pen colour, filling, alpha and border type of the selected shapes. It
// changes no shape itself: each change the user makes leaves as a signal.
// Filling the panel through its setters reports nothing, so that showing
// it on a selection never edits the selection.
class itemAttr : public QDialog
{
    Q_OBJECT

public:
    explicit itemAttr(QWidget *parent = nullptr);
    ~itemAttr() override;

    // Checks the fill box for a filled shape (`hollow` false).
    void setHollow(bool hollow);
    void setColor(const QColor &color);
    // Sizes and alphas are shown as far as their sliders reach.
    void setPenSize(int size);
    void setAlpha(int alpha);
    // 0 solid, 1 dashed, 2 dot-dashed.
    void setLineType(int index);

signals:
    void selectColor(QColor color);
    void penSizeChange(int num);
    void alphaNumChange(int num);
    void isFillChange(bool a);
    void borderTypeNum(int num);
    void leaveItemAttr();

protected:
    void showEvent(QShowEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void on_penSizeSlider_valueChanged(int value);
    void on_alphaSlider_valueChanged(int value);
    void on_penColorBtn_clicked();
    void on_isFillbox_stateChanged(int state);
    void on_lineTypeCombo_activated(int index);
    void on_penSizeLineEdit_textChanged(const QString &text);
    void on_alphaNum_textChanged(const QString &text);

private:
    void showColor(const QColor &color);

    Ui_itemAttr *ui;
    QColor m_color;
};
