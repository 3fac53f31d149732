/*
 * Holds plain pointers to every widget, menu and action of the notepad window, all filled in by
 * setupUi and owned through Qt parents rather than by this class. Forward declarations keep the
 * widget headers out of files that include it; only QList is included, for languageActions.
 */
#pragma once

#include <QList>

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;
class myTextEdit;

// The notepad window's widgets, menus and actions.
class Ui_MainWindow
{
public:
    // Each pointer is set only by setupUi and must not be used before it has run.
    QAction *newAct, *openAct, *saveAct, *saveAsAct, *printAct, *exitAct;
    QAction *AiAction, *undoAct, *redoAct, *cutAct, *copyAct, *pasteAct, *selectAllAct,
        *deleteAct, *findAct, *replaceAct, *dateAct, *fontAct;
    QAction *cnAction, *enAction, *jaAction, *koAction, *ruAction, *frAction, *deAction,
        *thAction, *itAction, *esAction, *arAction;
    QAction *statusAct, *wrapAct, *zoominAct, *zoomoutAct, *defaultAct;
    QAction *actionFusion, *actionWindows, *actionMacintosh, *aboutAct;

    QWidget *centralwidget;
    QGridLayout *gridLayout;
    myTextEdit *textEdit;
    QWidget *statusWidget;
    QLabel *columLabel;
    QFrame *line;
    QLabel *countLabel;
    QLabel *zoomLabel;
    QFrame *line_2;
    QComboBox *textCodeCombo;

    QMenuBar *menubar;
    QMenu *menu, *menu_2, *menu_3, *menu_4, *menu_5, *menu_6, *menu_7;

    void setupUi(QMainWindow *MainWindow);
    // The eleven translation targets, in menu order.
    QList<QAction *> languageActions() const
    {
        return {cnAction, enAction, jaAction, koAction, ruAction, frAction,
                deAction, thAction, itAction, esAction, arAction};
    }
};
