#pragma once

#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The settings centre of the screenshot tool. It reads the store when it
// is built and writes every value back on "保存设置".
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget *parent = nullptr);

    // Inverts the floating-button choice and saves.
    void toggleFloatWindow();

signals:
    void sendInfo(QColor color, int num, QString str);
    void settingsUpdated();

public slots:
    void saveSettings();
    void chooseDefaultColor();

private:
    void updateColorButton();

    QCheckBox *m_autoStart;
    QCheckBox *m_floatWindow;
    QLineEdit *m_apiKey;
    QColor m_color;
    QPushButton *m_colorButton;
    QComboBox *m_width;
};
