#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "HelperSettings.h"
#include "PenState.h"

class DrawScene;
class QClipboard;
class QDialog;
class QGraphicsView;
class QTimer;
class XMenu;
class NotePaper;
class GraphicsSimpleTextItem;
class DesktopBackdrop;
class PageSet;
class PointerFeatures;
class SiblingPrograms;
class AiQuestions;
class ClipboardWatch;
class ShotPaste;
class touchPanel;

// The full-screen window over the desktop and the controller of the
// program: it owns the view of the current page, the pages, the menus and
// the pen state, and turns button names and pen-type names from the menus
// into actions on the pages.
class Helper : public QWidget
{
    Q_OBJECT

public:
    explicit Helper(QWidget *parent = nullptr);
    ~Helper() override;

    void initWindow();

    void zoomView(qreal factor);
    void zoomIn();
    void zoomOut();

    // The dispatcher of button names: "mouseBtnOne" enters mouse mode,
    // every other name enters drawing mode and then acts.
    void doAction(const QString &buttonName);
    void setPenType(const QString &name);
    void applyPenToScene();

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

    // The pages, in order, and the index of the one shown.
    const QList<DrawScene *> &pages() const;
    int currentPage() const;
    DrawScene *currentScene() const;

    // The pen the window draws with; setPen keeps it and hands it to the
    // current page and the menu.
    const PenState &pen() const { return m_pen; }
    void setPen(const PenState &pen);

    // helper.ini: read at start, written on leaving through the exit box.
    // The window's options ("currentMenuId", "_bgColor", "_mouseSize", ...)
    // live there between the two.
    HelperSettings &settings() { return m_settings; }
    const HelperSettings &settings() const { return m_settings; }
    void loadSettings();
    bool saveSettings();
    XMenu *xMenu() const { return m_xMenu; }
    NotePaper *notePaper() const { return m_notePaper; }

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

    QGraphicsView *view = nullptr;
    QClipboard *clipboard = nullptr;
    QLabel angleLabel;
    // The last text item made from the note paper.
    QPointer<GraphicsSimpleTextItem> currentTextItem;

    double zoomStep = 0.1;
    double zoom = 1.0;
    bool isTrayHidden = false;
    bool isDrawing = false;
    bool isSettingOpen = false;
    bool isShotting = false;
    int settingTab = 0;
    QString imagePath = QStringLiteral(":/res/kvx/dsnz.png");
    bool itemsVisible = true;
    int itemAttrSize = 5;
    int itemAttrAlpha = 255;
    int itemAttrBorder = 0;
    QColor itemAttrColor = Qt::red;
    bool itemAttrHollow = true;

signals:
    void deleteUnlock();
    void closePenTypeDialog();
    void updateTouchPanelHideMenu(bool hidden);
    void updateRightMenu();
    void resetToolAct();
    void updateSetting();
    void exitShot();
    void stopShortCut(QString str = QString());
    void startShortCut(QString str = QString());
    void closeLumoAI();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void raiseMenus();
    void enterMouseMode();
    void enterDrawingMode(const QString &buttonName);
    // Shows the page that became current, with the window's pen.
    void showPage(DrawScene *page, int index);
    void undoTail();
    void clearPage();
    void askExit();
    void startShot();
    // The pointer features, the sibling programs, the AI window, the
    // clipboard watch and the screenshot's paste.
    void initPointerAndPrograms();
    void setBoard(DrawScene *page, int board);
    // Every box and dialog of the window opens above it (ModalOnTop).
    void execAboveWindow(QDialog *dialog);
    void showNoScreenBox();
    QString askFileToOpen();
    // Gives a page the window's view, board and pen.
    void preparePage(DrawScene *page);
    void connectMenu();
    void connectPage(DrawScene *page);
    void fitToScreenUnderCursor();
    void startText(DrawScene *page);
    void editText(DrawScene *page);
    void showNotePaper(DrawScene *page, int size);
    void commitText(DrawScene *page, int size, const QColor &colour);
    // Commits a text being typed to the page it was begun on.
    void endTextEntry();
    void notePaperCheck();
    void refreshPageCursor(DrawScene *page);
    void setPageCursor(DrawScene *page, int size, const QString &name);
    // The drawing cursor's size and picture.
    int mouseSize() const { return m_settings.integer(QStringLiteral("_mouseSize")); }
    QString mouseType() const { return m_settings.text(QStringLiteral("_mouseType")); }
    // Gives a page the window's pen.
    void handPenTo(DrawScene *page);
    void scaleSelection(double step, double limit);

    HelperSettings m_settings;
    PenState m_pen;
    PageSet *m_pages = nullptr;
    XMenu *m_xMenu = nullptr;
    NotePaper *m_notePaper = nullptr;
    QPointer<GraphicsSimpleTextItem> m_editedText;
    QMetaObject::Connection m_textConnection;
    PointerFeatures *m_pointer = nullptr;
    SiblingPrograms *m_programs = nullptr;
    AiQuestions *m_ai = nullptr;
    ClipboardWatch *m_clipboardWatch = nullptr;
    ShotPaste *m_shotPaste = nullptr;
    QMetaObject::Connection m_exitShotConnection;
    // The cursor last given to the view, so a mouse move does not reload it.
    QPair<int, QString> m_pageCursor;
    DesktopBackdrop *m_backdrop = nullptr;
    bool m_built = false;
};
