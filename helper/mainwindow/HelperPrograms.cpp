// The settings centre's tool box and the touch tool bar's commands.
#include "Helper.h"

#include "AiQuestions.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ModeSwitch.h"
#include "SiblingPrograms.h"
#include "touchPanel.h"

namespace {

// The board numbers that setBoard receives from the touch bar's changeTypeBtn; Green is applied
// under the board name "black".
enum Board { Transparent = 0, White = 1, Green = 2 };

} // namespace

void Helper::onToolString(const QString &path)
{
    // The path is sorted by kind first; only the Program case takes the program's name from it.
    switch (SiblingPrograms::toolKind(path)) {
    case SiblingPrograms::ToolKind::Shot:
        doAction(QStringLiteral("shotBtn"));
        break;
    case SiblingPrograms::ToolKind::AiWindow:
        // Mouse mode first, so that the teacher can type into the window
        // that then opens above everything.
        doAction(QStringLiteral("mouseBtnOne"));
        m_ai->openEmpty();
        break;
    case SiblingPrograms::ToolKind::Program:
        // The program is started before the switch to mouse mode.
        m_programs->startProgram(SiblingPrograms::programOf(path));
        doAction(QStringLiteral("mouseBtnOne"));
        break;
    }
}

void Helper::connectTouchPanel(touchPanel *panel)
{
    connect(panel, &touchPanel::sendAction, this, &Helper::onTouchPanel);
    // It asks to go from inside its own button's handling.
    connect(panel, &touchPanel::sendClose, panel, [this, panel] {
        panel->deleteLater();
        if (DrawScene *page = currentScene())
            page->update();
    });
    // Keeps the hideMenuCb box in step when the tray is entered or left in some other way.
    connect(this, &Helper::updateTouchPanelHideMenu, panel, &touchPanel::setHideMenuCb);
}

void Helper::onTouchPanel(const QString &name, int value)
{
    // Every touch bar command first puts the window back into drawing mode; a value of 2
    // (Qt::Checked) counts as ticked.
    doAction(QStringLiteral("penBtn"));
    DrawScene *page = currentScene();
    const bool checked = (value == 2);
    const auto choosePen = [this](const QString &type) {
        setPenType(type);
        applyPenToScene();
    };

    if (name == QLatin1String("hideMenuCb")) {
        // Ticked: the menus go to the tray and the bar stays as the tool
        // bar; unticked: the menu comes back. The box also follows the tray
        // when it is entered or left otherwise, and then finds it done.
        if (checked != isTrayHidden())
            hideToTray();
        doAction(QStringLiteral("penBtn"));
    } else if (name == QLatin1String("ctrlCb")) {
        page->setCtrlMode(checked);
    } else if (name == QLatin1String("dashLineCb")) {
        PenState pen = m_tools->pen();
        pen.dashed = checked;
        setPen(pen);
    } else if (name == QLatin1String("grideCb")) {
        page->toggleGrid(30);
        page->update();
    } else if (name == QLatin1String("hollowCb")) {
        PenState pen = m_tools->pen();
        // The box's tick is the inverse of hollow: ticked means a solid pen. The pen is stored and
        // then chosen again so that the scene takes it.
        pen.hollow = !checked;
        m_tools->setPen(pen);
        choosePen(pen.type);
    } else if (name == QLatin1String("mouseBtn")) {
        doAction(QStringLiteral("mouseBtnOne"));
    } else if (name == QLatin1String("selectBtn") || name == QLatin1String("ruberBtn")
               || name == QLatin1String("clearBtn") || name == QLatin1String("undoBtn")
               || name == QLatin1String("redoBtn") || name == QLatin1String("shotBtn")) {
        doAction(name);
    } else if (name == QLatin1String("changeTypeBtn")) {
        setBoard(page, value);
    } else if (name == QLatin1String("randCallBtn")) {
        m_programs->restartProgram(QStringLiteral("kvdm"));
    } else if (name == QLatin1String("timerBtn")) {
        m_programs->restartProgram(QStringLiteral("lumolumotime"));
    } else if (name == QLatin1String("rotateBtn")) {
        m_tools->setCurrentShapeId(1);
    } else if (name == QLatin1String("penPath") || name == QLatin1String("lineArrow")
               || name == QLatin1String("ellipse")) {
        choosePen(name);
    } else if (name == QLatin1String("rect")) {
        choosePen(QStringLiteral("rectangle"));
    } else if (name == QLatin1String("rightTriangle")) {
        choosePen(QStringLiteral("zjtriangle"));
    } else if (name == QLatin1String("size")) {
        PenState pen = m_tools->pen();
        // The value is taken as the size with no bounds applied here.
        pen.size = value;
        m_tools->setPen(pen);
        choosePen(pen.type);
    } else if (name == QLatin1String("color")) {
        // Values 1 to 4 pick a colour, so 3 gives colours[2], the green. Any other value keeps the
        // current colour but still reapplies the pen.
        static const QColor colours[] = {Qt::red, Qt::blue, QColor(0x00, 0xaa, 0x00), QColor(0xaa, 0x00, 0xff)};
        PenState pen = m_tools->pen();
        if (value >= 1 && value <= 4)
            pen.color = colours[value - 1];
        m_tools->setPen(pen);
        choosePen(pen.type);
    }
}

void Helper::setBoard(DrawScene *page, int board)
{
    // Only 0, 1 and 2 change the board. Any other value leaves the page as it is.
    switch (board) {
    case Transparent:
        // The transparent board is painted white with an alpha of 1.
        applyBoard(page, QStringLiteral("transparent"), QColor(255, 255, 255, 1));
        break;
    case White:
        applyBoard(page, QStringLiteral("white"), Qt::white);
        break;
    case Green:
        applyBoard(page, QStringLiteral("black"), QColor(0x36, 0x8D, 0x78));
        break;
    default:
        break;
    }
}
