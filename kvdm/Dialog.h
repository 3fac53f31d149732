#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <QVector>

class QTimer;
class RollCallDraw;
class RollCallSound;

namespace Ui {
class Dialog;
}

// The roll-call window: draws a pupil by number from 1 to the class size
// or by name from the imported list, shows the draw as a short animation in
// the big label and plays the chime when it stops.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    // How often the window is raised above other programs' windows.
    static constexpr int keepOnTopMs = 500;

    explicit Dialog(QWidget *parent = nullptr);
    ~Dialog() override;

    int currentClassSize() const { return classSize; }
    bool isByNumber() const { return byNumber; }
    const QVector<QString> &names() const { return studentNames; }
    QString currentClassName() const { return className; }
    RollCallDraw *draw() const { return m_draw; }
    RollCallSound *sound() const { return m_sound; }
    QTimer *keepOnTopTimer() const { return topTimer; }

    // Reads a name list from `path` as the import does after its file
    // dialog; false with the message in importError() when the file could
    // not be read.
    bool importFile(const QString &path);
    QString importError() const { return m_importError; }

    // Raises the window, unless one of its own modal dialogs, menus or tool
    // tips is open: those must stay above it.
    void keepOnTop();

private slots:
    void on_lineEdit_textChanged(const QString &arg1);
    void on_begin_clicked();
    void on_radioButton_2_toggled(bool checked);
    void on_radioButton_toggled(bool checked);
    void on_loadData_clicked();
    void on_plusBtn_clicked();
    void on_minusBtn_clicked();

private:
    qint64 boxValue() const;
    void askForImport();
    // Shows a text in the big label, in its form's font or, for a text
    // wider than the label, a smaller one.
    void showInLabel(const QString &text);

    static constexpr int labelAir = 4;

    QTimer *topTimer = nullptr;
    Ui::Dialog *ui = nullptr;
    int classSize = 0;
    QVector<QString> studentNames;
    bool byNumber = true;
    QString className;

    RollCallDraw *m_draw = nullptr;
    RollCallSound *m_sound = nullptr;
    QString m_importError;
    QFont m_labelFont;
    QFont m_rowLabelFont;
};
