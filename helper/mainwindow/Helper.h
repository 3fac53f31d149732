#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "HelperSettings.h"
#include "MainMenus.h"
#include "PageView.h"
#include "PenState.h"

class ActionTable;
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
// program. It creates the parts that each own one thing (the pages, the mode
// switch, the text entry, the screenshot paste, the tray, the settings file,
// the drawing tools with the pen) and the menus, and wires them: button
// names, hot keys and right-click entries run rows of one action table, and
// pen-type names from the menus become the pages' pen.
class Helper : public QWidget
{
    Q_OBJECT

public:
    explicit Helper(QWidget *parent = nullptr);
    ~Helper() override;

    // The view that shows the current page.
    QGraphicsView *view() const { return m_view; }
    void zoomIn();
    void zoomOut();
    // The product of the zoom factors applied to the view.
    double zoom() const { return m_zoom; }

    // The dispatcher of button names: "mouseBtnOne" enters mouse mode,
    // every other name enters drawing mode and then acts.
    void doAction(const QString &buttonName);
    bool isDrawing() const;
    // The window's actions by name: the buttons, what each hot key does,
    // the right-click menu's entries ("whiteBoard", "selectAll", ...).
    ActionTable *actions() const { return m_actions; }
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

    // The document written to and read from a path without a file dialog,
    // reporting in a message box.
    bool saveTo(const QString &path);
    bool openFile(const QString &path);

    // helper.ini: read at start, written on leaving through the exit box.
    // The window's options (SettingKey) live there between the two.
    HelperSettings &settings() { return m_settings; }
    const HelperSettings &settings() const { return m_settings; }
    // Every way out writes them: the exit box, a session's end and SIGTERM.
    bool saveSettings();

    // The global hot keys: made once from the settings; each runs its
    // row's action. The sequences are read at start only: an edited one
    // is stored for the next start (onSettingShortCut).
    HotKeys *hotKeys() const { return m_hotKeys; }

    XMenu *xMenu() const { return m_xMenu; }
    // The three main menus, of which the type chosen is shown: 0 the
    // horizontal bar, 1 the vertical column, 2 the floating logo. A type
    // chosen is kept as "currentMenuId" (setMenuType).
    MainMenus *menus() const { return m_menus; }
    void setMenuType(int menuId);
    // The right-click menu, beside a menu that asked or where the page was
    // clicked; the entry chosen is carried out once it has closed.
    RightMenu *rightMenu() const { return m_rightMenu; }
    // The edit bar beside the selection, the attribute panel and the
    // unlock buttons.
    ItemEditing *itemEditing() const { return m_editing; }
    // The touch tool bar, opened and closed from the right-click menu
    // ("touchPanel"); connectTouchPanel hands a new tool bar its handlers.
    touchPanel *touchBar() const;
    void connectTouchPanel(touchPanel *panel);
    // The note paper of the text tool, made on the first call.
    NotePaper *notePaper() const;

    // The magnifier, the big cursor, the double right-click switch and the
    // pen label, which follow the pointer over the whole desktop.
    PointerFeatures *pointerFeatures() const { return m_pointer; }
    AiQuestions *aiQuestions() const { return m_ai; }
    // While its AI-exam option is on, texts copied anywhere become
    // questions to the AI window.
    ClipboardWatch *clipboardWatch() const { return m_clipboardWatch; }
    // Armed while a screenshot started from the window is awaited.
    ShotPaste *shotPaste() const { return m_shotPaste; }
    // Shown while the window is hidden to the tray.
    TrayIcon *trayIcon() const { return m_tray; }

    // The settings centre while it is open (null otherwise). It opens on
    // "settingBtn" (on the tool box with "kvxBtn"), filled with the
    // window's state, and every change made in it is applied here; the
    // handlers below are those of its boxes.
    Setting *settingCentre() const;
    // A board: "transparent" or a colour's name; anything else (a colour
    // choice cancelled) changes nothing.
    void onBoardColor(const QString &name);
    // An entry of the tool box.
    void onToolString(const QString &path);
    // A hot key's sequence edited: stored at once, used from the next start.
    void onSettingShortCut(const QString &name, const QString &value);
    // The session's start-up entry and the desktop link follow the
    // options "_isAutoRun" and "_isToDesk"; an option is on exactly while
    // its file is there.
    void updateAutoRunLink();
    void updateDesktopLink();

signals:
    void deleteUnlock();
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
    // The set-up called first by the constructor.
    void initWindow();
    void createView();
    // The rows of the action table (HelperActions.cpp).
    void initActions();
    void zoomView(qreal factor);
    // Pages made: addScene appends one and shows it; clearAllScenes asks,
    // then replaces every page by one new page.
    void addScene(int width, int height, int index, const QColor &background);
    void newPage();
    void clearAllScenes();
    // The document commands with their file dialogs.
    void saveFile();
    void saveFileByKey();
    void saveFileFromMenu();
    void openFileDialog();
    void openFileFromMenu();
    void copyItems();
    // Puts the screenshot, centred, on the page.
    void pasteShotImage(const QPixmap &picture);
    void loadSettings();
    // Leaves the program as "退出" does: the screenshot program ends and the
    // settings are written.
    void quitProgram();
    // The hot keys (HelperHotKeys.cpp): each runs the action its row names.
    void initShortcut();
    void onHotKey(const QString &name);
    void toggleMouseMode();
    void saveFullScreenShot();
    void importPictures();
    void pasteShapes();
    void nextMenuType();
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
    void showRightMenuBeside(MainMenus::Type source);
    void showRightMenuAt(const QPoint &global);
    void toggleTouchPanel();
    // A key pressed on a page.
    void onSceneKeyPress(DrawScene *page, QKeyEvent *event);
    void toggleGlobalHook();
    void toggleMagnifier();
    void toggleBigCursor();
    void onIsMagnify(bool on);
    void onIsGlobalMouse(bool on);
    // The big cursor stands in for the system arrow.
    bool bigCursorShown() const;
    // The pen label beside the pointer for a second.
    void showPenInfo();
    bool isAiExam() const;
    void setAiExam(bool on);
    // The touch tool bar's commands.
    void onTouchPanel(const QString &name, int value);
    // The tray: hideToTray goes there (the menu hidden, mouse mode, the
    // tray icon up) or comes back (the menu shown, drawing with the pen).
    // onTrayIconShow is the settings centre's box: checked goes there.
    bool isTrayHidden() const;
    void hideToTray();
    void onTrayIconShow(bool shown);
    // Back from the tray: the tray menu's "打开助手" and a double click.
    void openFromTray();
    // 0 to 2 a main menu, 3 the touch tool bar.
    void onDefaultMenuNum(int index);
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
    ActionTable *m_actions = nullptr;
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
    // The page the settings centre opens on next.
    int m_settingTab = 0;
    // The cursor last given to the view, so a mouse move does not reload it.
    QPair<int, QString> m_pageCursor;
    bool m_built = false;
};
