#include "PanelDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>

namespace {

int execOnTop(QDialog &dialog)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A window manager stacks the windows it manages below the menus, which
    // bypass it; so the dialog bypasses it too. Once mapped, it is lifted
    // over the menus and takes the keyboard, which no window manager hands
    // to such a window.
    dialog.setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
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
    QFileDialog dialog(parent, QStringLiteral("请选择要导入的图片："), QDir::homePath(),
                       QStringLiteral("图片文件(*.png *.jpg *.gif);;所有文件（*.*);;"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList paths;
    if (execOnTop(dialog) != QDialog::Accepted)
        return paths;
    for (const QString &path : dialog.selectedFiles()) {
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
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace PanelDialogs
