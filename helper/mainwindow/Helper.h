#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "HelperSettings.h"
#include "ItemAttributes.h"
#include "MainMenus.h"
#include "PageView.h"
#include "PenState.h"

class AiQuestions;
class ClipboardWatch;
class DrawScene;
class DrawToolRegistry;
class HotKeys;
class ItemEditing;
class ModeSwitch;
class NotePaper;
class PageSet;
class PageStacking;
class PointerFeatures;
class QDialog;
class QGraphicsView;
class Setting;
class QKeyEvent;
class RightMenu;
class ShotPaste;
class SiblingPrograms;
class TextEntry;
class TrayIcon;
class XMenu;
class touchPanel;

// The full-screen window over the desktop and the controller of the
// program. It holds the parts that each own one thing (the pages, the mode
// switch, the text entry, the screenshot paste, the settings file, the
// drawing tools with the pen) and the menus, and wires them: button names
// and pen-type names from the menus become actions on the pages.
class Helper : public QWidget
{
    Q_OBJECT

public:
    explicit Helper(QWidget *parent = nullptr);
    ~Helper() override;

    void initWindow();

    // The view that shows the current page.
    QGraphicsView *view() const { return m_view; }
    void zoomView(qreal factor);
    void zoomIn();
    void zoomOut();
    // The product of the zoom factors applied to the view.
    double zoom() const { return m_zoom; }

    // The dispatcher of button names: "mouseBtnOne" enters mouse mode,
    // every other name enters drawing mode and then acts.
    void doAction(const QString &buttonName);
    bool isDrawing() const;
    // Turns a pen-type name into the tool and the page's pen options.
    void setPenType(const QString &name);
    // Hands the board name to the current page.
    void applyPenToScene();

    // The pen the window draws with, which the tools hold; setPen changes
    // it and applies it.
    const PenState &pen() const;
    void setPen(const PenState &pen);

    // The drawing tools and the current one, which every page uses.
    DrawToolRegistry *tools() const { return m_tools; }

    // The pages, in order, and the index of the one shown.
    const QList<DrawScene *> &pages() const;
    int currentPage() const;
    DrawScene *currentScene() const;
    void addScene(int width, int height, int index, const QColor &background);
    void newPage();
    // Asks, then replaces every page by one new page.
    void clearAllScenes();

    // The document commands; saveTo and openFile do the work without a
    // file dialog and report in a message box.
    void saveFile();
    void saveFileByKey();
    void saveFileFromMenu();
    bool saveTo(const QString &path);
    bool openFile(const QString &path);
    void openFileDialog();
    void openFileFromMenu();
    void copyItems();
    // Puts the screenshot, centred, on the page.
    void pasteShotImage(const QPixmap &picture);

    // helper.ini: read at start, written on leaving through the exit box.
    // The window's options ("currentMenuId", "_bgColor", "_mouseSize", ...)
    // live there between the two.
    HelperSettings &settings() { return m_settings; }
    const HelperSettings &settings() const { return m_settings; }
    void loadSettings();
    bool saveSettings();
    // Leaves the program as "退出" does: the screenshot program ends and the
    // settings are written. Every way out writes them: a session's end and
    // SIGTERM too.
    void quitProgram();

    // The global hot keys (HelperHotKeys.cpp): made once from the settings;
    // each acts by its name. The sequences are read at start only:
    // onSettingShortCut stores an edited one for the next start.
    void initShortcut();
    HotKeys *hotKeys() const { return m_hotKeys; }
    void onHotKey(const QString &name);
    void onSettingShortCut(const QString &name, const QString &value);
    void toggleMouseMode();
    void saveFullScreenShot();
    void importPictures();
    void pasteShapes();
    void nextMenuType();
    void setMenuType(int menuId);
    void toggleItemsVisible();
    void selectAll();
    void setTransparentBoard();
    void setWhiteBoard();
    void setBlackBoard();
    void chooseBoardColor();
    void toggleAiExam();
    void raisePenAlpha();
    void lowerPenAlpha();
    void growCursor();
    void shrinkCursor();
    void setCursorImage(const QString &name);

    XMenu *xMenu() const { return m_xMenu; }
    // The three main menus, of which the type chosen is shown: 0 the
    // horizontal bar, 1 the vertical column, 2 the floating logo. A type
    // chosen is kept as "currentMenuId" (setMenuType).
    MainMenus *menus() const { return m_menus; }
    // The right-click menu, beside a menu that asked or where the page was
    // clicked; the entry chosen is carried out once it has closed.
    RightMenu *rightMenu() const { return m_rightMenu; }
    void showRightMenuBeside(MainMenus::Type source);
    void showRightMenuAt(const QPoint &global);
    // The edit bar beside the selection, the attribute panel and the
    // unlock buttons.
    ItemEditing *itemEditing() const { return m_editing; }
    // The touch tool bar, opened and closed from the right-click menu.
    void toggleTouchPanel();
    touchPanel *touchBar() const;
    // A key pressed on a page.
    void onSceneKeyPress(DrawScene *page, QKeyEvent *event);
    // The note paper of the text tool, made on the first call.
    NotePaper *notePaper() const;
    TextEntry *textEntry() const { return m_text; }

    // The magnifier, the big cursor, the double right-click switch and the
    // pen label, which follow the pointer over the whole desktop; the hot
    // keys and the settings centre switch them through these.
    PointerFeatures *pointerFeatures() const { return m_pointer; }
    void toggleGlobalHook();
    void toggleMagnifier();
    void toggleBigCursor();
    void onIsMagnify(bool on);
    void onIsGlobalMouse(bool on);
    // The big cursor stands in for the system arrow.
    bool bigCursorShown() const;
    // The pen label beside the pointer for a second.
    void showPenInfo();
    // While on, texts copied anywhere become questions to the AI window.
    bool isAiExam() const;
    void setAiExam(bool on);
    AiQuestions *aiQuestions() const { return m_ai; }
    // An entry of the settings centre's tool box.
    void onToolString(const QString &path);
    // The touch tool bar's commands; connectTouchPanel hands a new tool bar
    // its handlers.
    void onTouchPanel(const QString &name, int value);
    void connectTouchPanel(touchPanel *panel);

    // The tray: hideToTray goes there (the menu hidden, mouse mode, the
    // tray icon up) or comes back (the menu shown, drawing with the pen).
    // onTrayIconShow is the settings centre's box: checked goes there.
    TrayIcon *trayIcon() const { return m_tray; }
    void hideToTray();
    void onTrayIconShow(bool shown);
    // Back from the tray: the tray menu's "打开助手" and a double click.
    void openFromTray();
    // The session's start-up entry and the desktop link follow the
    // options "_isAutoRun" and "_isToDesk"; an option is on exactly while
    // its file is there.
    void updateAutoRunLink();
    void updateDesktopLink();

    // The settings centre while it is open (null otherwise). It opens on
    // "settingBtn" (on the tool box with "kvxBtn"), filled with the
    // window's state, and every change made in it is applied here.
    Setting *settingCentre() const;
    // A board: "transparent" or a colour's name; anything else (a colour
    // choice cancelled) changes nothing.
    void onBoardColor(const QString &name);
    // 0 to 2 a main menu, 3 the touch tool bar.
    void onDefaultMenuNum(int index);

    // State that several parts of the window read and change.
    bool isTrayHidden = false;
    bool isSettingOpen = false;
    // A screenshot was started from the window and its picture is awaited.
    bool isShotting = false;
    int settingTab = 0;
    bool itemsVisible = true;
    // The picture the circle pen places.
    QString imagePath = QStringLiteral(":/res/kvx/dsnz.png");
    ItemAttributes itemAttr;

signals:
    void deleteUnlock();
    void closePenTypeDialog();
    void updateTouchPanelHideMenu(bool hidden);
    void updateRightMenu();
    void resetToolAct();
    void updateSetting();
    void stopShortCut(QString str = QString());
    void startShortCut(QString str = QString());

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createView();
    // The first showing: drawing with the stored pen, then the menu.
    void showAtStart();
    void raiseMenus();
    void nameMouseModeKey();
    QList<QWidget *> windowsAbovePage() const;
    void undoTail();
    void clearPage();
    void askExit();
    void startShot();
    // The pointer features, the sibling programs, the AI window, the
    // clipboard watch and the screenshot's paste.
    void initPointerAndPrograms();
    void setBoard(DrawScene *page, int board);
    // Gives the current page that board ("transparent" or a colour's name).
    void applyBoard(DrawScene *page, const QString &name, const QColor &colour);
    void showTakenKeys(const QStringList &keys);
    void changePenAlpha(int step);
    void changeCursorSize(int step);
    void initTray();
    void goToTray();
    void leaveTray();
    // The main menu of "currentMenuId" (null for the touch tool bar).
    QWidget *mainMenu() const;
    // The options of the two links read from the files themselves, and
    // shown in the open settings centre.
    void readLinkOptions();
    void openSettingCentre();
    void fillSettingCentre(Setting *dialog);
    void connectSettingCentre(Setting *dialog);
    void closeSettingCentre();
    // The drawing cursor's size ("_mouseSize") or picture ("_mouseType").
    void applyCursorSetting(const HelperSetting &key, const QVariant &value);
    // Every box and dialog of the window opens above it (ModalOnTop).
    void execAboveWindow(QDialog *dialog);
    void showNoScreenBox();
    QString askFileToOpen();
    void connectMenu();
    void initRightMenu();
    void runRightMenu(const QPoint &at);
    void onRightMenuEntry(const QString &entry);
    // Gives a page made or read the window's view and board, and
    // connects what it reports to the window.
    void preparePage(DrawScene *page);
    void connectPage(DrawScene *page);
    // Shows the page that became current.
    void showPage(DrawScene *page, int index);
    void showAngle(double degrees, bool shown);
    void fitToScreenUnderCursor();
    void scaleSelection(double step, double limit);

    // The drawing cursor: its size and picture, and the one last given.
    int mouseSize() const { return m_settings.integer(SettingKey::mouseSize); }
    QString mouseType() const { return m_settings.text(SettingKey::mouseType); }
    void refreshPageCursor(DrawScene *page);
    void setPageCursor(DrawScene *page, int size, const QString &name);

    HelperSettings m_settings;
    DrawToolRegistry *m_tools = nullptr;
    PageSet *m_pages = nullptr;
    ModeSwitch *m_mode = nullptr;
    PageStacking *m_stacking = nullptr;
    TextEntry *m_text = nullptr;
    MainMenus *m_menus = nullptr;
    XMenu *m_xMenu = nullptr;
    RightMenu *m_rightMenu = nullptr;
    ItemEditing *m_editing = nullptr;
    QPointer<touchPanel> m_touchPanel;
    // The tool the page had when the right-click menu opened.
    int m_toolBeforeRightMenu = 0;
    PageView *m_view = nullptr;
    QLabel m_angleLabel;
    double m_zoomStep = 0.1;
    double m_zoom = 1.0;
    PointerFeatures *m_pointer = nullptr;
    SiblingPrograms *m_programs = nullptr;
    AiQuestions *m_ai = nullptr;
    ClipboardWatch *m_clipboardWatch = nullptr;
    ShotPaste *m_shotPaste = nullptr;
    HotKeys *m_hotKeys = nullptr;
    TrayIcon *m_tray = nullptr;
    QPointer<Setting> m_setting;
    // The cursor last given to the view, so a mouse move does not reload it.
    QPair<int, QString> m_pageCursor;
    bool m_built = false;
};
