// The dispatcher of button names and pen-type names.
#include "Helper.h"

#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "HotKeyTable.h"
#include "ItemEditing.h"
#include "ModalOnTop.h"
#include "ModeSwitch.h"
#include "PageSet.h"
#include "PenTypes.h"
#include "PointerFeatures.h"
#include "ShotPaste.h"
#include "SiblingPrograms.h"
#include "SingleInstance.h"
#include "XMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QGraphicsItem>
#include <QMessageBox>
#include <QUndoStack>

void Helper::doAction(const QString &name)
{
    if (!m_built)
        return;
    DrawScene *page = currentScene();
    if (name == QLatin1String("mouseBtnOne")) {
        emit stopShortCut();
        m_mode->enterMouseMode(page);
        // Over the window just shown again.
        m_pointer->enterMouseMode();
        return;
    }
    emit startShortCut();
    m_pointer->enterDrawingMode();
    setPageCursor(page, bigCursorShown() ? 1 : mouseSize(), mouseType());
    m_tools->setEraser(name == QLatin1String("ruberBtn"));
    m_mode->enterDrawingMode(page);

    if (name == QLatin1String("selectBtn")) {
        m_tools->setCurrentShapeId(0);
    } else if (name == QLatin1String("penBtn")) {
        setPenType(m_tools->pen().type);
    } else if (name == QLatin1String("undoBtn")) {
        page->undoStack()->undo();
        undoTail();
    } else if (name == QLatin1String("redoBtn")) {
        page->undoStack()->redo();
        undoTail();
    } else if (name == QLatin1String("ruberBtn")) {
        setPageCursor(page, mouseSize(), QStringLiteral("ruber.png"));
        m_tools->setCurrentShapeId(0);
    } else if (name == QLatin1String("clearBtn")) {
        clearPage();
    } else if (name == QLatin1String("prevBtn")) {
        m_pages->previous();
    } else if (name == QLatin1String("nextBtn")) {
        m_pages->next();
    } else if (name == QLatin1String("addSceneBtn")) {
        newPage();
        applyPenToScene();
    } else if (name == QLatin1String("kvxBtn")) {
        settingTab = 3;
        doAction(QStringLiteral("settingBtn"));
    } else if (name == QLatin1String("settingBtn")) {
        openSettingCentre();
    } else if (name == QLatin1String("closeBtn")) {
        askExit();
    } else if (name == QLatin1String("shotBtn")) {
        startShot();
    } else if (name == QLatin1String("loadImageBtn")) {
        PenState pen = m_tools->pen();
        pen.type = QStringLiteral("loadImage");
        m_tools->setPen(pen);
        page->loadImageItem(page->imagePath());
    }
}

bool Helper::isDrawing() const
{
    return m_mode && m_mode->isDrawing();
}

void Helper::startShot()
{
    const QString shot = QStringLiteral("kvshot");
    // A copy started here for an earlier shot goes; one the teacher
    // started alone is theirs (its pictures pinned on the screen among
    // them), and takes the shot itself.
    m_programs->endProgram(shot);
    if (SingleInstance::isHeldElsewhere(QStringLiteral("lumoshot"))) {
        ModalOnTop::ask(this, QMessageBox::Information, QStringLiteral("温馨提示"),
                        QStringLiteral("截图工具已经在运行（不是本软件打开的）。\n请用它自己的截图快捷键或托盘图标截图。"),
                        {QStringLiteral("确定")}, 0, 0, QStringLiteral("shotRunningBox"));
        return;
    }
    QGuiApplication::clipboard()->clear();
    QString error;
    if (!m_programs->start(shot, &error)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("错误提示："), error, QMessageBox::Ok, this);
        execAboveWindow(&box);
        return;
    }
    doAction(QStringLiteral("mouseBtnOne"));
    // The screenshot comes back through the clipboard, pasted once.
    m_shotPaste->arm(m_programs->running(shot).value(0));
}

void Helper::pasteShotImage(const QPixmap &picture)
{
    DrawScene *page = currentScene();
    const QRectF area = page->sceneRect();
    page->addPixmapItem(picture, QPointF((area.width() - picture.width()) / 2,
                                         (area.height() - picture.height()) / 2));
}

void Helper::undoTail()
{
    DrawScene *page = currentScene();
    page->update();
    m_editing->afterUndo(page);
}

void Helper::clearPage()
{
    DrawScene *page = currentScene();
    m_editing->hideEditBar();
    emit deleteUnlock();
    for (QGraphicsItem *item : page->items())
        item->setSelected(true);
    emit page->deleteItem();
    page->clear();
    applyPenToScene();
}

void Helper::askExit()
{
    // Escape keeps the program running.
    const int answer = ModalOnTop::ask(
        this, QMessageBox::Information, QStringLiteral("退出lumo课堂助手"),
        HotKeyTable::named("你确定要退出本软件吗？\n建议把软件隐藏到托盘（{altEnter}）\n方便您随时使用本工具！"),
        {QStringLiteral("隐藏到托盘"), QStringLiteral("不退出"), QStringLiteral("退出")}, 0, 1,
        QStringLiteral("exitBox"));

    if (answer == 0) {
        // Asked from the tray's menu too: the program goes (back) to the
        // tray, never out of it.
        goToTray();
    } else if (answer == 2) {
        quitProgram();
    }
}

void Helper::quitProgram()
{
    m_programs->endProgram(QStringLiteral("kvshot"));
    saveSettings();
    close();
    QCoreApplication::exit(0);
}

void Helper::setPenType(const QString &name)
{
    DrawScene *page = currentScene();
    if (!page)
        return;
    PenState pen = m_tools->pen();
    // Leaving the dotted pen takes its dots away; dots chosen otherwise stay.
    if (pen.type == QLatin1String("dashline") && pen.dashed)
        pen.dashed = false;
    if (name != QLatin1String("lineArrow"))
        m_tools->setLineArrow(false);

    pen.type = name;
    const PenTypes::PenTypeInfo info = PenTypes::penTypeInfo(name);
    if (info.shapeId >= 0) {
        pen.shapeId = info.shapeId;
        m_tools->setCurrentShapeId(info.shapeId);
        pen.dashed = pen.dashed || info.extra == PenTypes::Extra::DashLine;
    }
    m_tools->setPen(pen);

    if (info.shapeId >= 0) {
        switch (info.extra) {
        case PenTypes::Extra::DashLine:
            page->update();
            return;
        case PenTypes::Extra::NumberFlag:
            page->setNumFlagCount(1);
            page->update();
            return;
        case PenTypes::Extra::CircleImage:
            page->setImagePath(imagePath);
            break;
        case PenTypes::Extra::None:
            break;
        }
    } else {
        // A picture path or a stamp name places its picture at once.
        const QString picture = PenTypes::picture(name);
        if (!picture.isEmpty()) {
            page->setImagePath(picture);
            doAction(QStringLiteral("loadImageBtn"));
        }
    }
    page->update();
}

void Helper::applyPenToScene()
{
    DrawScene *page = currentScene();
    if (!page)
        return;
    page->setBgColorName(m_settings.text(SettingKey::bgColor));
    page->setBackgroundBrush(QBrush(page->sceneColor()));
    page->update();
}

const PenState &Helper::pen() const
{
    return m_tools->pen();
}

void Helper::setPen(const PenState &pen)
{
    m_tools->setPen(pen);
    applyPenToScene();
}
