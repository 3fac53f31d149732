/*
 * Runs the batch converter's dialog. It gathers image paths from a file dialog or a folder scan,
 * lists them in a four-column table, previews a clicked row for two seconds and keeps the options
 * chosen in its boxes. on_doStart_clicked makes the output folder, works out one target path per
 * image and hands the run to a BatchConverter. onBatchFinished resets the size choice and reports
 * the counts, the renamed files and the first reasons. setImages replaces the list, drops any
 * loaded name list and clears the custom save-path flag, so each way of adding images starts
 * fresh.
 */
#include "Dialog.h"

#include "DialogForm.h"
#include "ImageConverter.h"
#include "ImageFormats.h"
#include "ImageNaming.h"
#include "NewFile.h"
#include "RegularFile.h"
#include "RenameListReader.h"
#include "myTableWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

// The resources live in a static library; nothing else pulls them in.
static void initResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it lives in this file-level helper.
    Q_INIT_RESOURCE(lumoImage);
}

namespace {

const QString tipTitle = QStringLiteral("操作提示");
constexpr int previewMsec = 2000;
// At most this many failure reasons are listed after a run; further ones are shown as an ellipsis.
constexpr int reasonsShown = 5;

} // namespace

Dialog::Dialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_Dialog>())
{
    initResources();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The rename box and its list button appear only while renaming is checked.
    ui->reNameText->hide();
    ui->loadReNameData->hide();
    imageSuffixes = ImageFormats::inputSuffixes();
    setMouseTracking(true);

    previewLabel = std::make_unique<QLabel>();
    previewLabel->setFrameStyle(QFrame::NoFrame);
    // A dialog's window, transient for the converter's: every window manager
    // stacks it above the window it belongs to. As a plain window, some put
    // it under the window that has the keyboard, over which it lies.
    previewLabel->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The preview never keeps the program running once the window is closed.
    previewLabel->setAttribute(Qt::WA_QuitOnClose, false);
    // winId() creates the native windows of both widgets, so windowHandle() is not null when the
    // two are linked below.
    winId();
    previewLabel->winId();
    previewLabel->windowHandle()->setTransientParent(windowHandle());
    previewTimer.setSingleShot(true);
    previewTimer.setInterval(previewMsec);
    // Each preview hides itself two seconds after it is shown; a new click restarts the timer.
    connect(&previewTimer, &QTimer::timeout, previewLabel.get(), &QWidget::hide);

    ui->tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableWidget->verticalHeader()->setVisible(true);
    // The empty table uses 130 for the name column; fillImageTable widens it to 180.
    resetTableHeaders(130);
    connect(ui->tableWidget, &QTableWidget::cellClicked, this, &Dialog::showImagePreview);
    connect(ui->tableWidget, &myTableWidget::openImages, this, &Dialog::onTableOpenImages);

    batch = new BatchConverter(this);
    connect(batch, &BatchConverter::finished, this, &Dialog::onBatchFinished);
}

Dialog::~Dialog() = default;

void Dialog::resetTableHeaders(int firstColumnWidth)
{
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("名称"), QStringLiteral("日期"), QStringLiteral("大小"), QStringLiteral("位置")});
    const int widths[4] = {firstColumnWidth, 130, 110, 550};
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, widths[c]);
}

void Dialog::updateImageCount()
{
    const QString text = ui->imageCountView->text();
    // Keeps the label up to the full-width colon and puts the count after it, so whatever label
    // the form set stays in place.
    ui->imageCountView->setText(text.section(QStringLiteral("："), 0, 0) + QStringLiteral("：")
                                + QString::number(imageList.size()));
}

void Dialog::fillImageTable()
{
    QTableWidget *table = ui->tableWidget;
    // clear() also removes the header items, so the headers are set again after it.
    table->clear();
    table->setRowCount(imageList.size());
    resetTableHeaders(180);
    for (int row = 0; row < imageList.size(); ++row) {
        const QFileInfo info(imageList.at(row));
        const QStringList cells{
            info.fileName(), info.lastModified().toString(QStringLiteral("yyyy-MM-dd")),
            QString::number(info.size() / 1024.0, 'f', 2) + QStringLiteral(" kB"), imageList.at(row)};
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
}

void Dialog::setImages(const QStringList &paths)
{
    imageList = paths;
    reNameList.clear();
    customSavePathSet = false;
    updateImageCount();
    fillImageTable();
}

void Dialog::on_addImageBtn_clicked()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("请选择要处理的图片："), QDir::homePath(), ImageFormats::openFilter());
    if (chosen.isEmpty())
        return;
    setImages(chosen);
    // The output defaults to a lumoImage folder beside the first chosen image.
    ui->savePath->setText(QFileInfo(chosen.first()).absolutePath() + QStringLiteral("/lumoImage/"));
}

void Dialog::onTableOpenImages()
{
    on_addImageBtn_clicked();
}

void Dialog::on_addImageDirBtn_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择处理图片所在文件夹："), QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    QStringList found;
    for (const QFileInfo &info : scanImageFiles(folder)) {
        // The suffix match ignores case, so PNG and png both count; files without an input suffix
        // are left out.
        if (imageSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
            found.append(info.filePath());
    }
    ui->savePath->setText(folder + QStringLiteral("/lumoImage/"));
    setImages(found);
}

QFileInfoList Dialog::scanImageFiles(const QString &folder) const
{
    QFileInfoList result;
    QSet<QString> visited;
    // Depth first, each folder's files before its subfolders; a folder
    // reached again through a link is not entered twice.
    std::function<void(const QString &)> scan = [&](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // A path with no canonical form, such as a broken link, is skipped.
        if (canonical.isEmpty() || visited.contains(canonical))
            return;
        visited.insert(canonical);
        const QDir dir(path);
        // NoSymLinks leaves out links to files. Subfolders reached through links are still
        // scanned, but only once each.
        result += dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                    QDir::Name | QDir::IgnoreCase);
        const QFileInfoList subfolders =
            dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &sub : subfolders)
            scan(sub.filePath());
    };
    scan(folder);
    return result;
}

void Dialog::on_doClear_clicked()
{
    imageList.clear();
    ui->savePath->clear();
    savePathStr.clear();
    ui->isReName->setChecked(false);
    reNameEnabled = false;
    reNamePrefix.clear();
    ui->reNameText->clear();
    customSavePathSet = false;
    // The whole label is written here, while updateImageCount keeps the label the form already
    // has.
    ui->imageCountView->setText(QStringLiteral("处理图片数量：0"));
    ui->tableWidget->clear();
    ui->tableWidget->setRowCount(0);
    resetTableHeaders(130);
}

void Dialog::on_customSavePath_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择处理图片所在文件夹："), QString(), QFileDialog::ShowDirsOnly);
    // Cancelling falls back to the home folder and marks the path as not chosen.
    if (folder.isEmpty()) {
        ui->savePath->setText(QDir::homePath());
        customSavePathSet = false;
    } else {
        ui->savePath->setText(folder);
        customSavePathSet = true;
    }
}

void Dialog::on_savePath_textChanged(const QString &text)
{
    // savePathStr always ends with a slash; on_doStart_clicked sets it again from the cleaned
    // folder.
    savePathStr = text + QLatin1Char('/');
}

void Dialog::on_showImageDirBtn_clicked()
{
    // A relative box text names the same folder the run wrote into.
    const QString text = ui->savePath->text().trimmed();
    // A relative text is resolved against the process's current folder, just as on_doStart_clicked
    // resolves it.
    const QString folder = text.isEmpty() ? QDir::homePath() : QDir::cleanPath(QDir::current().absoluteFilePath(text));
    // A desktop may have no program that opens folders (xdg-open): then the
    // teacher learns at least where the pictures are.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QMessageBox::information(this, tipTitle, QStringLiteral("无法打开文件夹，处理后的图片保存在：\n") + folder);
}

void Dialog::showImagePreview(int row, int)
{
    if (previewLabel->isVisible())
        previewLabel->hide();
    const QTableWidgetItem *name = ui->tableWidget->item(row, 0);
    const QTableWidgetItem *path = ui->tableWidget->item(row, 3);
    // A row with a missing name or path cell shows no preview.
    if (!name || !path)
        return;
    previewLabel->setWindowTitle(name->text());
    // Only a regular file: a FIFO in the list must not hang the window.
    QFile file(path->text());
    const bool readable = RegularFile::open(file, ImageConverter::maxSourceBytes) == RegularFile::Ok;
    QImageReader reader(&file);
    // Upright, as the converter writes it: a camera that was turned says
    // so in the file instead of turning the pixels.
    reader.setAutoTransform(true);
    // Nothing is asked of a file that was not opened: the reader would open
    // it itself.
    const QSize stored = readable ? reader.size() : QSize();
    // With Rotate90 set, width and height swap once the image is upright: a stored 4000 × 3000
    // image shows as 3000 × 4000.
    const bool turned = readable && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? stored.transposed() : stored;
    QPixmap pixmap;
    // When the size cannot be read, or the image holds more than maxDecodedPixels, the pixmap
    // stays null and the label still shows with it.
    if (stored.isValid() && qint64(stored.width()) * stored.height() <= ImageConverter::maxDecodedPixels) {
        // A picture shown at a third is decoded at that size: a photo of
        // many megapixels is not decoded whole for a glance.
        if (shown.width() > 299) {
            const QSize third(shown.width() / 3, shown.height() / 3);
            // The scaled size is given in the file's stored orientation. An upright 3000 × 4000
            // view is read at 1333 × 1000 and then turned to 1000 × 1333.
            reader.setScaledSize(turned ? third.transposed() : third);
        }
        pixmap = QPixmap::fromImageReader(&reader);
    }
    // Min and max sizes are both fixed to the picture, so the window is exactly as large as the
    // image.
    previewLabel->setMinimumSize(pixmap.size());
    previewLabel->setMaximumSize(pixmap.size());
    previewLabel->setPixmap(pixmap);
    // The preview appears at the mouse pointer, where the click was made.
    previewLabel->move(QCursor::pos());
    previewLabel->show();
    // Where no window manager stacks it, a window shown again stays where
    // it stood: under the converter once that was raised.
    previewLabel->raise();
    previewTimer.start();
}

void Dialog::on_toImageType_currentIndexChanged(const QString &text)
{
    // The lower-case type is also used as the output suffix.
    imageType = text.toLower();
}

void Dialog::on_imageDPI_currentTextChanged(const QString &text)
{
    // A non-numeric text gives 0.
    dpiValue = text.toInt();
}

void Dialog::on_scaleNum_currentIndexChanged(const QString &text)
{
    if (text == QStringLiteral("自定义")) {
        askCustomSize();
        return;
    }
    // A percentage replaces any custom size chosen before.
    customSize = QSize();
    const double ratio = ConvertOptions::ratioFromText(text);
    // A text without a positive percentage leaves the previous ratio in place.
    if (ratio > 0)
        scaleRatio = ratio;
}

void Dialog::askCustomSize()
{
    QInputDialog input;
    input.setWindowFlag(Qt::FramelessWindowHint);
    input.setWindowTitle(QStringLiteral("自定义大小"));
    input.setLabelText(QStringLiteral("请输入图片宽和高：(如 200*100)"));
    input.setOkButtonText(QStringLiteral("确定"));
    input.setCancelButtonText(QStringLiteral("取消"));
    QSize size;
    if (input.exec() == QDialog::Accepted && ConvertOptions::parseCustomSize(input.textValue(), &size)) {
        customSize = size;
        return;
    }
    // A cancelled entry and an invalid entry both clear the custom size, but only an accepted
    // invalid entry gets the hint.
    const bool accepted = input.result() == QDialog::Accepted;
    customSize = QSize();
    if (accepted)
        QMessageBox::information(this, tipTitle,
                                 QStringLiteral("请按要求输入数据！如 200*100\n（宽和高均为 1 到 16384）"));
    // When this changes the index, on_scaleNum_currentIndexChanged runs with the new entry's text
    // and sets the ratio from it.
    ui->scaleNum->setCurrentIndex(4);
}

void Dialog::on_isReName_stateChanged(int state)
{
    if (state == Qt::Checked) {
        ui->reNameText->show();
        ui->loadReNameData->show();
        reNameEnabled = true;
        // Checking the box takes its current text, since unchecking cleared the prefix.
        reNamePrefix = ui->reNameText->text();
    } else {
        ui->reNameText->hide();
        ui->loadReNameData->hide();
        reNameEnabled = false;
        reNamePrefix.clear();
    }
}

void Dialog::on_reNameText_textChanged(const QString &text)
{
    reNamePrefix = text;
}

void Dialog::on_doStart_clicked()
{
    // A click during a run, or with no images in the list, does nothing.
    if (batch->isRunning() || imageList.isEmpty())
        return;
    const QString boxText = ui->savePath->text().trimmed();
    if (boxText.isEmpty()) {
        QMessageBox::information(this, tipTitle, QStringLiteral("请先填写保存路径！"));
        return;
    }
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(boxText));
    // One level is made, as the box names it: a folder whose parent is
    // missing is more likely a mistyped path than a wish.
    if (!QFileInfo(folder).isDir() && (!QDir().mkdir(folder) || !QFileInfo(folder).isDir())) {
        QMessageBox::information(this, tipTitle, QStringLiteral("无法创建保存路径：") + folder);
        return;
    }
    savePathStr = folder + QLatin1Char('/');
    // The canonical path resolves links, so the stale-file cleanup and the targets name the real
    // folder.
    const QString outFolder = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    // What a killed run of ours left there.
    NewFile::removeStale(outFolder, QStringLiteral(".lumoImage-"));

    QVector<QString> names =
        ImageNaming::targetNames(imageList, reNameEnabled, reNamePrefix, reNameList);
    for (QString &name : names)
        name = name.isNull() ? QString() : ImageNaming::safeFileName(name);
    const QVector<QString> targets =
        ImageNaming::uniquePaths(outFolder, names, imageType, [](const QString &path) {
            const QFileInfo info(path);
            // A dangling link counts as taken: exists() follows the link and is false for it, so
            // isSymLink is checked too.
            return info.exists() || info.isSymLink();
        });
    renamedTargets = QVector<QString>(targets.size());
    for (int i = 0; i < targets.size(); ++i) {
        // A target counts as renamed when uniquePaths picked something other than folder, name, a
        // dot and the type. Those files are listed after the run.
        if (!targets.at(i).isNull() && targets.at(i) != outFolder + names.at(i) + QLatin1Char('.') + imageType)
            renamedTargets[i] = targets.at(i);
    }

    ConvertOptions options;
    options.imageType = imageType;
    options.dpiValue = dpiValue;
    options.scaleRatio = scaleRatio;
    options.customSize = customSize;
    // The start button stays disabled until onBatchFinished.
    ui->doStart->setEnabled(false);
    batch->start(imageList, targets, options, QStringLiteral("没有对应的名称，未处理"));
}

void Dialog::onBatchFinished(const BatchConverter::Result &result)
{
    ui->doStart->setEnabled(true);
    ui->showImageDirBtn->setEnabled(true);
    // After each run, the size choice returns to its default entry with ratio 1.0, so a custom
    // size never carries into the next run.
    customSize = QSize();
    ui->scaleNum->setCurrentIndex(4);
    scaleRatio = 1.0;
    emit batchFinished(result);

    QString text = QStringLiteral("图片处理完成！\n成功 %1 张，失败 %2 张。")
                       .arg(result.written)
                       .arg(result.failed);
    QStringList renamed;
    // Only renamed files that were actually written are counted; the bound also covers a result
    // shorter than renamedTargets.
    for (int i = 0; i < renamedTargets.size() && i < result.done.size(); ++i) {
        if (result.done.at(i) && !renamedTargets.at(i).isNull())
            renamed << QFileInfo(renamedTargets.at(i)).fileName();
    }
    if (!renamed.isEmpty())
        text += QStringLiteral("\n其中 %1 张因重名另存为带序号的名称，如“%2”。")
                    .arg(renamed.size())
                    .arg(renamed.first());
    for (int i = 0; i < result.reasons.size() && i < reasonsShown; ++i)
        text += QLatin1Char('\n') + result.reasons.at(i);
    if (result.reasons.size() > reasonsShown)
        text += QStringLiteral("\n……");
    QMessageBox::information(this, tipTitle, text);
}

void Dialog::on_loadReNameData_clicked()
{
    // The old list is dropped before the file dialog opens, so a cancel or a failed read leaves no
    // list.
    reNameList.clear();
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("请选择要导入名单的文件："),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStringLiteral("excel(*.xls *.xlsx *.XLS *.XLSX);;text(*.txt *.TXT)"));
    if (path.isEmpty())
        return;
    RenameListReader reader;
    if (!reader.read(path)) {
        QMessageBox::information(this, tipTitle, reader.errorString());
        return;
    }
    reNameList = reader.names();
    QMessageBox::information(this, tipTitle, QStringLiteral("数据导入成功！"));
}
