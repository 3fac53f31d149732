#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QCloseEvent;
class QEvent;
class QLineEdit;
class Ui_Setting;

// The settings centre. It holds no option of its own: the owner fills the
// controls through the setters, then connects the signals, and every change
// the user makes is reported by a signal carrying the new value.
class Setting : public QDialog
{
    Q_OBJECT

public:
    explicit Setting(QWidget *parent = nullptr);
    ~Setting() override;

    void setLockMenu(bool on);
    void setDefaultMenu(int index);
    void setBoardMode(const QString &mode);
    void setIsSolid(bool hollow);
    void setIsMagnify(bool on);
    void setIsAiExam(bool on);
    void setIsGlobalMouse(bool on);
    void setIsTrayIconShow(bool on);
    void setIsAutoRun(bool on);
    void setToDeskTop(bool on);
    void setIsShowGride(bool on);
    void setGrideSize(int size);
    void setTrackSaveTime(int ms);
    void setMouseSize(int size);
    void setMouseAphla(int alpha);
    void setMouseType(const QString &name);
    void setMouseCursor(int size, const QString &name);
    void setCurrentTab(int index);
    void setShortCutText(const QString &key, const QString &text);

    // The picture the cursor preview shows: a bare name in the built-in
    // folder, or a full path.
    QString mousePicture() const { return mousePath; }

signals:
    void sendLockMenuStatus(int num);
    void sendDefaultMenuNum(int num);
    void sendHelperModelStr(QString color);
    void sendMouseSize(int num);
    void sendMouseAphla(int num);
    void sendMouseType(QString str);
    void sendTrackSaveTime(int num);
    void sendIsSolid(int a);
    void sendIsLeave();
    void sendIsMagnify(bool a);
    void sendIsGlobalMouse(bool a);
    void sendIsAiExam(bool a);
    void sendTrayIconShow(bool on);
    void sendIsAutoRun(bool on);
    void sendIsToDesk(bool on);
    void sendIsShowGride(bool on);
    void sendGrideSize(int num);
    void sendRunTool(QString str);
    void closeSetting();
    void sendShortCutValue(QString shortCutName, QString value);

protected:
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_helperRadio_clicked();
    void on_whiteBoardRadio_clicked();
    void on_blackBoardRadio_clicked();
    void on_customBoardRadio_clicked();
    void on_isAutoRun_stateChanged(int state);
    void on_isTrayIconShow_stateChanged(int state);
    void on_toDeskTop_stateChanged(int state);
    void on_defaultMenu_currentIndexChanged(int index);
    void on_lockMenu_stateChanged(int state);
    void on_isShowGride_stateChanged(int state);
    void on_grideSize_currentTextChanged(const QString &text);
    void on_isSolid_stateChanged(int state);
    void on_isMagnify_stateChanged(int state);
    void on_isAiExam_stateChanged(int state);
    void on_isGlobalMouse_stateChanged(int state);
    void on_horizontalSlider_valueChanged(int value);
    void on_mouseSize_textChanged(const QString &text);
    void on_mouseType_currentIndexChanged(int index);
    void on_uploadMousePic_clicked();
    void on_mouseAphla_valueChanged(int value);
    void on_trackSaveTime_currentTextChanged(const QString &text);
    void on_Calculators_clicked();
    void on_lumolumonote_clicked();
    void on_kvdmBtn_clicked();
    void on_lumolumoTime_clicked();
    void on_kvshot_clicked();
    void on_arecorder_clicked();
    void on_aiHelper_clicked();
    void on_pushButton_8_clicked();
    void on_pickColor_clicked();

private:
    void connectShortCutEdits();
    int typedMouseSize() const;

    Ui_Setting *ui;
    QString mouseDir;
    QString mousePath;
    // The board radio that was checked when the custom one was pressed, so
    // that a cancelled colour choice can put it back.
    QPointer<QAbstractButton> boardBeforeCustom;
};
