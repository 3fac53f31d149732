// The global hot keys and what each one does.
#include "Helper.h"

#include "ActionTable.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "HotKeyTable.h"
#include "HotKeys.h"
#include "ModalOnTop.h"
#include "ModeSwitch.h"
#include "PageSet.h"
#include "PointerFeatures.h"
#include "SafeSave.h"
#include "ShapeMimeData.h"
#include "commands.h"

#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImageWriter>
#include <QPixmapCache>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>

void Helper::initShortcut()
{
    m_hotKeys = new HotKeys(m_settings, this);
    connect(m_hotKeys, &HotKeys::activated, this, &Helper::onHotKey);
    connect(this, &Helper::stopShortCut, m_hotKeys, &HotKeys::enterMouseMode);
    connect(this, &Helper::startShortCut, m_hotKeys, &HotKeys::enterDrawingMode);
    // Keys another program took while mouse mode let them go are named as
    // those held elsewhere at start, once the mode switch is over.
    connect(m_hotKeys, &HotKeys::takenMeanwhile, this, [this](const QStringList &keys) {
        QTimer::singleShot(0, this, [this, keys] { showTakenKeys(keys); });
    });
    if (!m_hotKeys->takenKeys().isEmpty())
        QTimer::singleShot(0, this, [this] { showTakenKeys(m_hotKeys->takenKeys()); });
}

void Helper::showTakenKeys(const QStringList &keys)
{
    ModalOnTop::ask(this, QMessageBox::Warning, QStringLiteral("温馨提示"),
                    QStringLiteral("以下快捷键已被其他程序占用，无法使用：%1").arg(keys.join(QStringLiteral("、"))),
                    {QStringLiteral("确定")}, 0, 0, QStringLiteral("hotKeysTakenBox"));
}

void Helper::onHotKey(const QString &name)
{
    // A box or dialog of the window is answered first: a key must not open
    // a second one beneath it or change the pages it is about.
    if (QApplication::activeModalWidget())
        return;
    if (const HotKeyRow *key = HotKeyTable::row(name))
        m_actions->run(QLatin1String(key->action));
}

void Helper::onSettingShortCut(const QString &name, const QString &value)
{
    // Stored at once, used from the next start.
    if (m_settings.setHotKey(name, value))
        saveSettings();
}

void Helper::toggleMouseMode()
{
    doAction(isDrawing() ? QStringLiteral("mouseBtnOne") : QStringLiteral("penBtn"));
}

void Helper::saveFullScreenShot()
{
    // The screen as it is, before the dialog covers part of it.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QFileDialog dialog(this, QStringLiteral("全屏截图文件另存为："),
                       QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                           + QStringLiteral("/fullScreenShot"),
                       QStringLiteral("png(*.png);;jpg(*.jpg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setObjectName(QStringLiteral("fullScreenShotDialog"));
    execAboveWindow(&dialog);
    QString path = dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (path.isEmpty())
        return;
    // The picture's format comes from the suffix; without one, from the
    // filter chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += dialog.selectedNameFilter().startsWith(QLatin1String("jpg")) ? QStringLiteral(".jpg")
                                                                              : QStringLiteral(".png");
    QString error;
    const bool saved = SafeSave::write(path, [&](QIODevice *out, QString *why) {
        QImageWriter writer(out, QFileInfo(path).suffix().toLatin1());
        if (writer.write(screen.toImage()))
            return true;
        *why = writer.errorString();
        return false;
    }, &error);
    QPixmapCache::clear();
    if (!saved) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("lumo课堂助手提示"),
                        QStringLiteral("不能写入当前文件 %1:\n%2.").arg(path, error), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("saveFailedBox"));
        execAboveWindow(&box);
    }
}

void Helper::importPictures()
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QFileDialog dialog(this, QStringLiteral("请选择要导入的图片："),
                       QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
                       QStringLiteral("图片文件(*.png *.jpg *.gif);;所有文件（*.*);;"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setObjectName(QStringLiteral("importPicturesDialog"));
    execAboveWindow(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    for (const QString &file : dialog.selectedFiles()) {
        if (!file.isEmpty())
            currentScene()->setImagePath(file);
        doAction(QStringLiteral("loadImageBtn"));
    }
}

void Helper::pasteShapes()
{
    DrawScene *page = currentScene();
    const QList<QGraphicsItem *> copies = ShapeMimeData::pasteItems();
    if (!copies.isEmpty())
        page->clearSelection();
    for (QGraphicsItem *copy : copies) {
        copy->setPos(copy->pos() + QPointF(10, 10));
        page->undoStack()->push(new AddShapeCommand(copy, page));
        copy->setSelected(true);
    }
    doAction(QStringLiteral("selectBtn"));
}

void Helper::nextMenuType()
{
    if (isTrayHidden() || m_settings.flag(SettingKey::isLockMenu))
        return;
    const int next = (m_settings.integer(SettingKey::currentMenuId) + 1) % 3;
    m_settings.setValue(SettingKey::currentMenuId, next);
    setMenuType(next);
}

void Helper::toggleItemsVisible()
{
    m_pages->toggleItemsVisible();
    // In mouse mode the window may show only where drawings are: that area
    // follows the drawings shown or hidden.
    if (!isDrawing())
        m_mode->enterMouseMode(currentScene());
}

void Helper::selectAll()
{
    for (QGraphicsItem *shape : PageSet::shapesOf(currentScene()))
        shape->setSelected(true);
    m_tools->setCurrentShapeId(0);
}

void Helper::applyBoard(DrawScene *page, const QString &name, const QColor &colour)
{
    // The page colour is changed with the board, or the next command would
    // paint the old board again.
    page->setSceneColor(colour);
    page->setTransparent((name == QLatin1String("transparent")));
    m_settings.setValue(SettingKey::bgColor, name);
    page->setBgColorName(name);
    // In mouse mode the page stays clear, so that the desktop keeps the
    // clicks; the board shows when drawing begins again.
    if (!isDrawing())
        return;
    page->setBackgroundBrush(QBrush(page->sceneColor()));
    m_mode->showBoard(page);
}

void Helper::setTransparentBoard()
{
    applyBoard(currentScene(), QStringLiteral("transparent"), QColor(255, 255, 255, 1));
}

void Helper::setWhiteBoard()
{
    applyBoard(currentScene(), QStringLiteral("white"), Qt::white);
}

void Helper::setBlackBoard()
{
    applyBoard(currentScene(), QStringLiteral("#0b3616"), QColor(QStringLiteral("#0b3616")));
}

void Helper::chooseBoardColor()
{
    QColorDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("请选择背景颜色:"));
    dialog.setObjectName(QStringLiteral("boardColourDialog"));
    execAboveWindow(&dialog);
    // A cancelled dialog keeps the board.
    if (dialog.result() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return;
    const QColor colour = dialog.selectedColor();
    applyBoard(currentScene(), colour.name(), colour);
}

void Helper::toggleAiExam()
{
    setAiExam(!isAiExam());
    doAction(QStringLiteral("mouseBtnOne"));
}

void Helper::changePenAlpha(int step)
{
    PenState pen = m_tools->pen();
    pen.alpha = qBound(30, pen.alpha + step, 255);
    m_tools->setPen(pen);
    showPenInfo();
}

void Helper::raisePenAlpha()
{
    changePenAlpha(75);
}

void Helper::lowerPenAlpha()
{
    changePenAlpha(-75);
}

void Helper::changeCursorSize(int step)
{
    m_settings.setValue(SettingKey::mouseSize, qBound(25, mouseSize() + step, 300));
    if (isDrawing())
        refreshPageCursor(currentScene());
    m_pointer->setCursorPicture(mouseSize(), mouseType());
    update();
}

void Helper::growCursor()
{
    changeCursorSize(5);
}

void Helper::shrinkCursor()
{
    changeCursorSize(-5);
}

void Helper::setCursorImage(const QString &name)
{
    m_settings.setValue(SettingKey::mouseType, name);
    refreshPageCursor(currentScene());
    m_pointer->setCursorPicture(mouseSize(), mouseType());
}
