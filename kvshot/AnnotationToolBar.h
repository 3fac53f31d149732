#pragma once

#include <QColor>
#include <QWidget>

class QComboBox;
class QPushButton;

// The row of drawing tools (a button for each of ToolKinds, in its order,
// named "tool<id>"), width, colour and commands shown beside a capture's
// region or on a pin. It only reports clicks; its owner acts.
class AnnotationToolBar : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Capture, Pin };

    AnnotationToolBar(Kind kind, QWidget *parent);

    // Makes the entry for this width current (none when there is no such entry).
    void setPenWidth(int width);
    void setPenColor(const QColor &color);
    QPushButton *button(const QString &name) const;

signals:
    // A tool button was clicked; `clearAll` when it was the second click on
    // the eraser within the double-click interval.
    void toolClicked(int tool, bool clearAll);
    void widthChosen(int width);
    void colorClicked();
    void undoClicked();
    void redoClicked();
    void pinClicked();
    void ocrClicked();
    void longShotClicked();
    void saveClicked();
    void copyClicked();
    void settingsClicked();
    void closeClicked();

private:
    QPushButton *createToolButton(const QIcon &icon, int id);
    QPushButton *addButton(const QString &icon, const QString &toolTip, const QString &name);
    void onToolButton(int tool);

    QComboBox *m_width = nullptr;
    QPushButton *m_color = nullptr;
};
