// The document commands: saving and opening *.lumo files, copying shapes.
#include "Helper.h"

#include "ItemEditing.h"

#include "DrawScene.h"
#include "LumoDocument.h"
#include "PageSet.h"
#include "ShapeMimeData.h"
#include "XMenu.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

void Helper::saveFile()
{
    QFileDialog dialog(this, QStringLiteral("保存文件到："),
                       QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/helper"),
                       QStringLiteral("*.lumo"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    execAboveWindow(&dialog);
    QString path = dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (path.isEmpty())
        return;
    // The dialog does not add the suffix of its filter by itself here.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".lumo");
    saveTo(path);
}

void Helper::saveFileByKey()
{
    saveFile();
}

void Helper::saveFileFromMenu()
{
    saveFile();
}

bool Helper::saveTo(const QString &path)
{
    QString error;
    if (!m_pages->saveDocument(path, size(), &error)) {
        // The old file, if any, is left as it was.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("lumo课堂助手提示"),
                        QStringLiteral("不能写入当前文件 %1:\n%2.").arg(path, error),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("saveFailedBox"));
        execAboveWindow(&box);
        return false;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("操作提示"), QStringLiteral("保存文件成功！"),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("savedBox"));
    execAboveWindow(&box);
    return true;
}

QString Helper::askFileToOpen()
{
    QFileDialog dialog(this, QStringLiteral("请选择要打开的文件："),
                       QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                       QStringLiteral("助手文件 (*.lumo)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    execAboveWindow(&dialog);
    return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void Helper::openFileDialog()
{
    // The pages are replaced once the file has been read; a file that
    // cannot be read leaves the current page as it was.
    const QString path = askFileToOpen();
    if (!path.isEmpty())
        openFile(path);
}

void Helper::openFileFromMenu()
{
    const QString path = askFileToOpen();
    if (!path.isEmpty())
        openFile(path);
}

bool Helper::openFile(const QString &path)
{
    // Nothing may be left in entry on a page that is about to be freed.
    m_pages->finishEntry();
    QString error;
    LumoReadResult result = PageSet::readDocument(path, &error);
    if (!error.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Qt Drawing"),
                        QStringLiteral("Cannot read file %1:\n%2.").arg(path, error), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("openFailedBox"));
        execAboveWindow(&box);
        return false;
    }
    if (!result.isDocument()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Qt Drawing"),
                        QStringLiteral("Cannot read file %1:\n%2").arg(path, result.summary()),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("openFailedBox"));
        execAboveWindow(&box);
        return false;
    }
    if (!result.isComplete()) {
        // A broken file: say what failed and what could be read, and let
        // the teacher choose between that and the pages on screen.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Qt Drawing"),
                        result.summary() + QStringLiteral("\n\n要打开已读出的内容吗？当前画布将被替换。"),
                        QMessageBox::NoButton, this);
        QPushButton *open = box.addButton(QStringLiteral("打开"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(open);
        box.setObjectName(QStringLiteral("openPartlyBox"));
        execAboveWindow(&box);
        if (box.clickedButton() != open)
            return false;
    }

    // The pages go, and with them their edit bar and unlock buttons.
    m_editing->hideEditBar();
    emit deleteUnlock();
    m_pages->openDocument(result);
    applyPenToScene();
    doAction(QStringLiteral("selectBtn"));
    return true;
}

void Helper::copyItems()
{
    ShapeMimeData::copyToClipboard(currentScene()->selectedItems());
}
