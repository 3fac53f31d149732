#pragma once

#include <QPoint>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class Ui_FindReplace
{
public:
    QVBoxLayout *verticalLayout;
    QWidget *widget;
    QPushButton *replaceShow;
    QLineEdit *searchText;
    QPushButton *findNextBtn;
    QPushButton *findPrevBtn;
    QPushButton *closeBtn;
    QWidget *replaceWidget;
    QLabel *label;
    QLineEdit *replaceText;
    QPushButton *replaceNextBtn;
    QPushButton *replaceAllBtn;
    QLabel *label_2;

    void setupUi(QWidget *FindReplace);
};

// The floating find and replace panel. It only checks that there is
// something to search for and reports each request by a signal; the
// notepad window searches and replaces in its editor.
class FindReplace : public QWidget
{
    Q_OBJECT
public:
    explicit FindReplace(QWidget *parent = nullptr);
    ~FindReplace() override;

    void showReplace();
    // Shows the panel above the others with the keyboard in its search box,
    // as 查找 and 替换 open it.
    void present();
    // Puts the panel at the top right of `area` (global coordinates) unless
    // it has been shown before: then it stays where it was left. Without a
    // window manager a new window would otherwise lie at the screen's
    // corner, over the menu bar and the first lines.
    void placeOnce(const QRect &area);
    const Ui_FindReplace *form() const { return ui; }

signals:
    void findFunc(const QString &str, int a);
    void replaceFunc(const QString &ftext, const QString &rtext, int a);
    void closeFindReplace();

private slots:
    void on_findNextBtn_clicked();
    void on_findPrevBtn_clicked();
    void on_closeBtn_clicked();
    void on_replaceNextBtn_clicked();
    void on_replaceAllBtn_clicked();
    void on_replaceShow_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui_FindReplace *ui;
    QPoint dragOffset;
    bool placed = false;
};
