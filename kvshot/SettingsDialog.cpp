/*
 * Fixed-size dialog that edits the stored ShotSettings: autostart, floating button, recognition
 * key, default pen color and width. The constructor fills every control from ShotSettings::load.
 * saveSettings writes all of them back at once, sets autostart, emits sendInfo and
 * settingsUpdated, and closes. ResidentShell also builds it without showing it, and calls
 * toggleFloatWindow to store one choice.
 */
#include "SettingsDialog.h"

#include "DialogAbove.h"
#include "ShotSettings.h"

#include <Autostart.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("设置中心 - lumo截图v1.0"));
    setFixedSize(400, 520);
    setStyleSheet(QStringLiteral("QDialog { background-color: #ffffff; } QLabel { color: #333; "
                                 "font-size: 13px; text-align:left}"));

    // Read once. From here the controls, not this copy, hold the values until they are saved.
    const ShotSettings stored = ShotSettings::load();
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);

    auto *general = new QGroupBox(QStringLiteral("🚀 通用设置"), this);
    auto *generalRow = new QHBoxLayout(general);
    m_autoStart = new QCheckBox(QStringLiteral("开机自动启动"), general);
    m_autoStart->setObjectName(QStringLiteral("autoStart"));
    m_autoStart->setChecked(stored.autoStart);
    m_floatWindow = new QCheckBox(QStringLiteral("开启浮动菜单"), general);
    m_floatWindow->setObjectName(QStringLiteral("floatWindow"));
    m_floatWindow->setChecked(stored.floatWindow);
    generalRow->addWidget(m_autoStart);
    generalRow->addStretch();
    generalRow->addWidget(m_floatWindow);
    layout->addWidget(general);

    auto *ocr = new QGroupBox(QStringLiteral("🔑 文字识别"), this);
    auto *ocrLayout = new QVBoxLayout(ocr);
    auto *hint = new QLabel(QStringLiteral("文字识别服务的密钥（apikey）；未配置识别服务时在本机识别"), ocr);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: gray; font-size: 13px;"));
    m_apiKey = new QLineEdit(stored.apiKey, ocr);
    m_apiKey->setObjectName(QStringLiteral("apiKey"));
    m_apiKey->setPlaceholderText(QStringLiteral("请输入密钥"));
    ocrLayout->addWidget(hint);
    ocrLayout->addWidget(m_apiKey);
    layout->addWidget(ocr);

    auto *defaults = new QGroupBox(QStringLiteral("🖊️ 默认参数"), this);
    auto *form = new QFormLayout(defaults);
    // The color lives in m_color, not in a widget. The button only shows it as its background.
    m_color = stored.defaultColor;
    m_colorButton = new QPushButton(defaults);
    m_colorButton->setObjectName(QStringLiteral("defaultColor"));
    m_colorButton->setFixedSize(25, 25);
    connect(m_colorButton, &QPushButton::clicked, this, &SettingsDialog::chooseDefaultColor);
    updateColorButton();
    m_width = new QComboBox(defaults);
    m_width->setObjectName(QStringLiteral("defaultWidth"));
    m_width->addItems({QStringLiteral("2px"), QStringLiteral("4px"), QStringLiteral("6px"),
                       QStringLiteral("8px"), QStringLiteral("12px"), QStringLiteral("15px")});
    // findText returns -1 for a stored width that is not in the list, and qMax turns that into the
    // first entry, 2px.
    m_width->setCurrentIndex(qMax(0, m_width->findText(stored.defaultWidth)));
    form->addRow(QStringLiteral("默认颜色:"), m_colorButton);
    form->addRow(QStringLiteral("默认粗细:"), m_width);
    layout->addWidget(defaults);

    auto *about = new QLabel(
        QStringLiteral("<b>lumo截图工具</b>是一款极简易用且功能强大的截图神器！<p>快速截图: Alt+X "
                       "或 Alt+A<p>自由截图：Ctrl+Alt+X 或 截图时按Ctrl<p>退出截图工具：Alt+Q 。"),
        this);
    about->setAlignment(Qt::AlignLeft);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral(
        "color: #666; margin-top: 10px;text-align:left;padding:5px;font-size: 15px;"));
    layout->addWidget(about);

    auto *save = new QPushButton(QStringLiteral("保存设置"), this);
    save->setObjectName(QStringLiteral("saveSettings"));
    save->setStyleSheet(QStringLiteral("background-color: #0078D4; color: white; padding: 8px; "
                                       "border-radius: 4px; font-weight: bold;"));
    connect(save, &QPushButton::clicked, this, &SettingsDialog::saveSettings);
    layout->addWidget(save);
}

void SettingsDialog::updateColorButton()
{
    m_colorButton->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(m_color.name()));
}

void SettingsDialog::chooseDefaultColor()
{
    QColorDialog dialog(m_color, this);
    // Cancelling the box, or an invalid choice, leaves the color unchanged.
    if (DialogAbove::exec(dialog) != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return;
    m_color = chosen;
    updateColorButton();
}

void SettingsDialog::toggleFloatWindow()
{
    // Saves at once, so the rest of the stored settings are written back with the values the
    // constructor loaded.
    m_floatWindow->setChecked(!m_floatWindow->isChecked());
    saveSettings();
}

void SettingsDialog::saveSettings()
{
    // Built fresh from the controls, so every field is whatever the dialog currently shows.
    ShotSettings s;
    s.autoStart = m_autoStart->isChecked();
    s.floatWindow = m_floatWindow->isChecked();
    s.apiKey = m_apiKey->text();
    s.defaultColor = m_color;
    s.defaultWidth = m_width->currentText();
    s.save();
    // The width goes out through s.width(), not as the combo box text.
    emit sendInfo(m_color, s.width(), s.apiKey);
    // Autostart is set or cleared on every save, under kvshot, with the program's path in native
    // separators.
    Autostart::setEnabled(QStringLiteral("kvshot"),
                          QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                          s.autoStart);
    emit settingsUpdated();
    accept();
}
