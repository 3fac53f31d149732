// The window's action table, the dispatcher of button names and pen-type
// names.
#include "Helper.h"

#include "ActionTable.h"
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

namespace {

// The settings centre's page of the tool box.
constexpr int kToolBoxTab = 3;

// The picture the circle pen places.
const QString kCircleImage = QStringLiteral(":/res/kvx/dsnz.png");

} // namespace

// Buttons are registered with addButton and commands with addCommand, each name mapped to the
// lambda that carries it out. The table is handed doAction, which it can use to run a name as a
// button.
void Helper::initActions()
{
    m_actions = new ActionTable([this](const QString &name) { doAction(name); }, this);
    const auto button = [this](const char *name, ActionTable::Handler act) {
        m_actions->addButton(QLatin1String(name), std::move(act));
    };
    const auto command = [this](const char *name, ActionTable::Handler act) {
        m_actions->addCommand(QLatin1String(name), std::move(act));
    };

    // The menus' buttons: each acts once drawing mode is entered (doAction).
    // Mouse mode is all doAction does for it.
    button("mouseBtnOne", [] {});
    button("selectBtn", [this] { m_tools->setCurrentShapeId(0); });
    // Re-applies the type of the pen already held, so its tool and page options come back after
    // another button chose a different tool.
    button("penBtn", [this] { setPenType(m_tools->pen().type); });
    // undoTail repaints the page and lets the edit bar follow the items the undo brought back or
    // took away.
    button("undoBtn", [this] {
        currentScene()->undoStack()->undo();
        undoTail();
    });
    button("redoBtn", [this] {
        currentScene()->undoStack()->redo();
        undoTail();
    });
    // doAction has already turned the eraser flag on and given the stored cursor before this row
    // runs; the eraser picture set here replaces that cursor, and shape 0 is chosen.
    button("ruberBtn", [this] {
        setPageCursor(currentScene(), mouseSize(), QStringLiteral("ruber.png"));
        m_tools->setCurrentShapeId(0);
    });
    button("clearBtn", [this] { clearPage(); });
    button("prevBtn", [this] { m_pages->previous(); });
    button("nextBtn", [this] { m_pages->next(); });
    // The new page is shown by newPage, so applyPenToScene gives that page, not the previous one,
    // the stored board.
    button("addSceneBtn", [this] {
        newPage();
        applyPenToScene();
    });
    // The tab is set before settingBtn is dispatched, so the settings centre opens on its tool-box
    // page (3). The second dispatch enters drawing mode again.
    button("kvxBtn", [this] {
        m_settingTab = kToolBoxTab;
        doAction(QStringLiteral("settingBtn"));
    });
    button("settingBtn", [this] { openSettingCentre(); });
    button("closeBtn", [this] { askExit(); });
    button("shotBtn", [this] { startShot(); });
    // Places whatever picture path the page already holds; setPenType and importPictures set that
    // path before dispatching this button.
    button("loadImageBtn", [this] {
        DrawScene *page = currentScene();
        PenState pen = m_tools->pen();
        pen.type = QStringLiteral("loadImage");
        m_tools->setPen(pen);
        page->loadImageItem(page->imagePath());
    });

    // The right-click menu's own entries; its others are buttons.
    command("touchPanel", [this] { toggleTouchPanel(); });
    command("openFile", [this] { openFileFromMenu(); });
    command("saveFile", [this] { saveFileFromMenu(); });
    command("undo", [this] {
        currentScene()->undoStack()->undo();
        undoTail();
    });
    command("redo", [this] {
        currentScene()->undoStack()->redo();
        undoTail();
    });
    command("importImages", [this] { importPictures(); });
    // To the tray in mouse mode, or back from it drawing: the window never
    // takes the mouse while its menu is hidden.
    command("hideToTray", [this] { hideToTray(); });

    // What the hot keys do besides those (HotKeyTable names each key's).
    command("toggleMouseMode", [this] { toggleMouseMode(); });
    command("toggleGlobalHook", [this] { toggleGlobalHook(); });
    command("saveFileByKey", [this] { saveFileByKey(); });
    command("openFileDialog", [this] { openFileDialog(); });
    command("saveFullScreenShot", [this] { saveFullScreenShot(); });
    command("copyItems", [this] { copyItems(); });
    command("pasteShapes", [this] { pasteShapes(); });
    command("rotateTool", [this] { m_tools->setCurrentShapeId(1); });
    // The flag is flipped first, and updateDesktopLink then creates or removes the link to match
    // it.
    command("toggleDesktopLink", [this] {
        m_settings.setValue(SettingKey::isToDesk, !m_settings.flag(SettingKey::isToDesk));
        updateDesktopLink();
    });
    command("nextMenuType", [this] { nextMenuType(); });
    command("toggleItemsVisible", [this] { toggleItemsVisible(); });
    // nextMenuType reads this flag and refuses to cycle the menu type while it is on.
    command("toggleLockMenu", [this] {
        m_settings.setValue(SettingKey::isLockMenu, !m_settings.flag(SettingKey::isLockMenu));
        emit updateSetting();
    });
    command("selectAll", [this] { selectAll(); });
    command("transparentBoard", [this] { setTransparentBoard(); });
    command("whiteBoard", [this] { setWhiteBoard(); });
    command("blackBoard", [this] { setBlackBoard(); });
    command("chooseBoardColor", [this] { chooseBoardColor(); });
    command("toggleAiExam", [this] { toggleAiExam(); });
    command("toggleBigCursor", [this] { toggleBigCursor(); });
    command("toggleAutoRun", [this] {
        m_settings.setValue(SettingKey::isAutoRun, !m_settings.flag(SettingKey::isAutoRun));
        updateAutoRunLink();
    });
    // Toggles a grid with a spacing of 30 and repaints the page.
    command("toggleGrid", [this] {
        currentScene()->toggleGrid(30);
        currentScene()->update();
    });
    // setPen also re-applies the board, so the page repaints with the new option.
    command("toggleHollow", [this] {
        PenState pen = this->pen();
        pen.hollow = !pen.hollow;
        setPen(pen);
    });
    command("trapezium", [this] { setPenType(QStringLiteral("trapezium")); });
    command("toggleDashed", [this] {
        PenState pen = this->pen();
        pen.dashed = !pen.dashed;
        setPen(pen);
    });
    command("raisePenAlpha", [this] { raisePenAlpha(); });
    command("lowerPenAlpha", [this] { lowerPenAlpha(); });
    command("toggleMagnifier", [this] { toggleMagnifier(); });
    // Only the stored flag flips; nothing is applied here.
    command("toggleMouseFollow",
            [this] { m_settings.setValue(SettingKey::isMouseFollow, !m_settings.flag(SettingKey::isMouseFollow)); });
    command("growCursor", [this] { growCursor(); });
    command("shrinkCursor", [this] { shrinkCursor(); });
    // The cursor pictures of the keys 1 to 9 and 0.
    static const char *const cursors[][2] = {
        {"cursor1", "pen5.png"}, {"cursor2", "pen4.png"}, {"cursor3", "pen3.png"}, {"cursor4", "pen1.png"},
        {"cursor5", "pen2.png"}, {"cursor6", "pen6.png"}, {"cursor7", "pen7.png"}, {"cursor8", "pen9.png"},
        {"cursor9", "pen8.png"}, {"cursor0", "pen0.png"},
    };
    // Each picture is captured by value, so each of the ten commands keeps its own file name.
    for (const auto &cursor : cursors) {
        const QString picture = QLatin1String(cursor[1]);
        command(cursor[0], [this, picture] { setCursorImage(picture); });
    }
}

// Names are ignored until m_built is set. mouseBtnOne releases the hot keys (stopShortCut) and
// returns without running a row; every other name takes the hot keys back, enters drawing mode,
// and then runs its row.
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
    // With the big cursor standing in for the arrow, the page cursor gets size 1. Otherwise it
    // gets the stored size, which changeCursorSize keeps between 25 and 300.
    setPageCursor(page, bigCursorShown() ? 1 : mouseSize(), mouseType());
    // Set false for every other name, so any button except ruberBtn ends erasing.
    m_tools->setEraser(name == QLatin1String("ruberBtn"));
    m_mode->enterDrawingMode(page);
    // A name without a row of its own only enters drawing mode.
    m_actions->actOnButton(name);
}

bool Helper::isDrawing() const
{
    // False while m_mode is still null, i.e. before the mode switch exists.
    return m_mode && m_mode->isDrawing();
}

void Helper::startShot()
{
    const QString shot = QStringLiteral("kvshot");
    // A copy started here for an earlier shot goes; one the teacher
    // started alone is theirs (its pictures pinned on the screen among
    // them), and takes the shot itself.
    m_programs->endProgram(shot);
    // A shot tool held by another process is left alone: only a box is shown, and no copy is
    // started.
    if (SingleInstance::isHeldElsewhere(QStringLiteral("lumoshot"))) {
        ModalOnTop::ask(this, QMessageBox::Information, QStringLiteral("温馨提示"),
                        QStringLiteral("截图工具已经在运行（不是本软件打开的）。\n请用它自己的截图快捷键或托盘图标截图。"),
                        {QStringLiteral("确定")}, 0, 0, QStringLiteral("shotRunningBox"));
        return;
    }
    // The shot comes back through the clipboard, so the clipboard is emptied before the program
    // starts.
    QGuiApplication::clipboard()->clear();
    QString error;
    // On a start failure the reason from start() is shown, and the window stays in its current
    // mode.
    if (!m_programs->start(shot, &error)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("错误提示："), error, QMessageBox::Ok, this);
        execAboveWindow(&box);
        return;
    }
    doAction(QStringLiteral("mouseBtnOne"));
    // The screenshot comes back through the clipboard, pasted once.
    m_shotPaste->arm(m_programs->running(shot).value(0));
}

// Centres by halving the free space. A 1920×1080 page with an 800×600 picture gives a position of
// (560, 240); a picture larger than the page gets negative offsets.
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

// Every item is selected before the page's deleteItem signal is emitted, so its handlers see the
// whole page as the selection. clear() then removes all items, and applyPenToScene restores the
// board.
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

    // Answer 1, also returned by Escape, does nothing.
    if (answer == 0) {
        // Asked from the tray's menu too: the program goes (back) to the
        // tray, never out of it.
        goToTray();
    } else if (answer == 2) {
        quitProgram();
    }
}

// The screenshot program is ended and the settings are written before the window closes and the
// event loop exits with 0.
void Helper::quitProgram()
{
    m_programs->endProgram(QStringLiteral("kvshot"));
    saveSettings();
    close();
    QCoreApplication::exit(0);
}

// A null current page changes nothing. The pen is copied, edited, and stored once through
// m_tools->setPen.
void Helper::setPenType(const QString &name)
{
    DrawScene *page = currentScene();
    if (!page)
        return;
    PenState pen = m_tools->pen();
    // Leaving the dotted pen takes its dots away; dots chosen otherwise stay.
    if (pen.type == QLatin1String("dashline") && pen.dashed)
        pen.dashed = false;
    // The arrow flag is reset for every name except lineArrow.
    if (name != QLatin1String("lineArrow"))
        m_tools->setLineArrow(false);

    pen.type = name;
    const PenTypes::PenTypeInfo info = PenTypes::penTypeInfo(name);
    // A type with a shape id selects that tool. A type whose extra is DashLine forces dashed on;
    // otherwise the current dashed value is kept.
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
        // A number flag pen restarts its count at 1 each time it is chosen.
        case PenTypes::Extra::NumberFlag:
            page->setNumFlagCount(1);
            page->update();
            return;
        // Breaks rather than returns, so the update at the end repaints the page.
        case PenTypes::Extra::CircleImage:
            page->setImagePath(kCircleImage);
            break;
        case PenTypes::Extra::None:
            break;
        }
    } else {
        // A picture path or a stamp name places its picture at once.
        const QString picture = PenTypes::picture(name);
        // A name with no shape id and no picture only stores its type. A name with a picture sets
        // the image path and then dispatches loadImageBtn, which changes the stored type to
        // "loadImage".
        if (!picture.isEmpty()) {
            page->setImagePath(picture);
            doAction(QStringLiteral("loadImageBtn"));
        }
    }
    page->update();
}

// Reads the board name from the bgColor setting and paints the page's own colour as its
// background. No pen option is set here.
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

// The pen is stored in the tools first, then the current page is repainted with its board.
void Helper::setPen(const PenState &pen)
{
    m_tools->setPen(pen);
    applyPenToScene();
}
