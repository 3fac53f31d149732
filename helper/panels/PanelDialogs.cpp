/*
 * Opens the colour and image-file dialogs modally through DialogAbove, each using Qt's own widget
 * dialog rather than the platform's. Every dialog goes through execOnTop, which first stops the
 * program from quitting when its last window closes.
 */
#include "PanelDialogs.h"

#include "DialogAbove.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>

namespace {

int execOnTop(QDialog &dialog)
{
    // Closing a dialog never ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Returns the dialog's result code, which each caller compares with QDialog::Accepted.
    return DialogAbove::exec(dialog);
}

} // namespace

namespace PanelDialogs {

QColor askPenColor(QWidget *parent)
{
    return askColor(parent, QColor(Qt::red), QStringLiteral("请选择画笔颜色:"));
}

QColor askColor(QWidget *parent, const QColor &initial, const QString &title)
{
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(title);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (execOnTop(dialog) != QDialog::Accepted)
        return QColor();
    return dialog.selectedColor();
}

QStringList askImageFiles(QWidget *parent)
{
    // ExistingFiles lets several files be picked; the filter offers png, jpg and gif, plus an
    // entry for all files.
    QFileDialog dialog(parent, QStringLiteral("请选择要导入的图片："), QDir::homePath(),
                       QStringLiteral("图片文件(*.png *.jpg *.gif);;所有文件（*.*);;"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList paths;
    if (execOnTop(dialog) != QDialog::Accepted)
        return paths;
    for (const QString &path : dialog.selectedFiles()) {
        // Empty entries are dropped, so the list holds only real paths.
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

QString askImageFile(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("请选择要导入的图片："), QDir::homePath(),
                       QStringLiteral("图片文件 (*.png *.jpg *.gif)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (execOnTop(dialog) != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    // The first path is taken; an empty list gives an empty string, as a cancel does.
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace PanelDialogs
