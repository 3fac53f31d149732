#pragma once

#include "BatchConverter.h"

#include <QDialog>
#include <QFileInfoList>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <memory>

class QLabel;
class Ui_Dialog;

// The converter window: gathers the images, shows them in the table,
// previews one on a click, holds the options and starts the batch run.
class Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog(QWidget *parent = nullptr);
    ~Dialog() override;

    QStringList images() const { return imageList; }
    QStringList renameList() const { return reNameList; }
    QSize currentCustomSize() const { return customSize; }
    double currentScaleRatio() const { return scaleRatio; }
    int currentDpi() const { return dpiValue; }
    QString currentImageType() const { return imageType; }
    QLabel *preview() const { return previewLabel.get(); }

    QFileInfoList scanImageFiles(const QString &folder) const;

signals:
    // Emitted when a run has ended, before its closing message is shown.
    void batchFinished(const BatchConverter::Result &result);

private slots:
    void on_isReName_stateChanged(int state);
    void on_doStart_clicked();
    void on_toImageType_currentIndexChanged(const QString &text);
    void on_addImageBtn_clicked();
    void on_addImageDirBtn_clicked();
    void on_doClear_clicked();
    void on_reNameText_textChanged(const QString &text);
    void on_customSavePath_clicked();
    void on_savePath_textChanged(const QString &text);
    void on_scaleNum_currentIndexChanged(const QString &text);
    void on_loadReNameData_clicked();
    void on_showImageDirBtn_clicked();
    void on_imageDPI_currentTextChanged(const QString &text);

    void showImagePreview(int row, int column);
    void onTableOpenImages();

private:
    void updateImageCount();
    void fillImageTable();
    void setImages(const QStringList &paths);
    void askCustomSize();
    void onBatchFinished(const BatchConverter::Result &result);
    void resetTableHeaders(int firstColumnWidth);

    std::unique_ptr<Ui_Dialog> ui;
    QStringList imageList;
    QStringList imageSuffixes;
    QStringList reNameList;
    bool reNameEnabled = false;
    bool customSavePathSet = false;
    QString savePathStr;
    QString reNamePrefix;
    QString imageType = QStringLiteral("jpg");
    double scaleRatio = 1.0;
    int dpiValue = 300;
    QSize customSize;
    // A window of its own; the dialog still owns it.
    std::unique_ptr<QLabel> previewLabel;
    QTimer previewTimer;
    BatchConverter *batch = nullptr;
    // The targets of the run under way that took a "name(n)" in place of
    // a name already used; empty where the image kept its own name.
    QVector<QString> renamedTargets;
};
