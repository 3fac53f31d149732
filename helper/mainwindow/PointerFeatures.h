#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWheelEvent>

class ClickCounter;
class QColor;
class QTMagnifier;
class QWidget;
class customMouse;
class followMouseInfo;

// The features that follow the pointer over the whole desktop, whichever
// program it is over: the magnifier, the big cursor and the double
// right-click switch between drawing and mouse mode, with the pen label
// shown beside the pointer.
//
// They need the global mouse hook, which is installed exactly while at
// least one of the three is on. The magnifier, the big cursor and the pen
// label are top-level windows owned here, made when first wanted: a
// teacher who never opens them does not wait for them at start. None of
// them ever takes the keyboard: the program the teacher types in keeps it.
class PointerFeatures : public QObject
{
    Q_OBJECT

public:
    // `window` is the full-screen window: its size decides on which side of
    // the pointer the magnifier goes.
    explicit PointerFeatures(QWidget *window, QObject *parent = nullptr);
    ~PointerFeatures() override;

    // The windows, made on the first call.
    QTMagnifier *magnifier();
    customMouse *bigCursor();
    followMouseInfo *penLabel();

    // The double right-click switch.
    bool isGlobalHook() const { return m_globalHook; }
    // The magnifier is shown.
    bool isMagnify() const { return m_magnify; }
    // The big-cursor option.
    bool isGlobalMouse() const { return m_globalMouse; }
    // The big cursor stands in for the system arrow.
    bool bigCursorShown() const { return m_bigCursorShown; }
    bool isHookInstalled() const;

    int cursorSize() const { return m_cursorSize; }
    QString cursorPicture() const { return m_cursorPicture; }

public slots:
    void toggleGlobalHook();
    // Ends in mouse mode (mouseModeWanted) whether it shows or hides the
    // magnifier.
    void toggleMagnifier();
    void toggleBigCursor();
    // The settings centre's switches: no change of mode.
    void onIsMagnify(bool on);
    void onIsGlobalMouse(bool on);

    // The size and picture of the big cursor (customMouse::setMouseType).
    void setCursorPicture(int size, const QString &name);

    // Entering mouse mode brings the big cursor back when its option is on
    // and hides the pen label; the window calls these on every mode change.
    void enterMouseMode();
    void enterDrawingMode();

    void onGlobalMouseEvent(QSharedPointer<QMouseEvent> event);
    void onGlobalWheelEvent(QSharedPointer<QWheelEvent> event);

    // Fills the pen label and puts it beside the pointer, within a view
    // `viewWidth` wide; with `follow` it is shown for a second. Returns at
    // once: nothing waits for the label to go.
    void showPenInfo(int size, const QString &type, const QColor &colour, int alpha, bool follow,
                     int viewWidth);

signals:
    void mouseModeWanted();
    // The magnifier was shown or hidden, by whatever means.
    void magnifyChanged(bool shown);
    // Two right presses within 250 ms anywhere on the desktop.
    void doubleRightClicked();
    // A left press anywhere on the desktop.
    void leftPressed();
    // The page's cursor for the big cursor's state: a tiny one while the
    // big cursor is shown.
    void pageCursorWanted(int size, const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class BigCursorPlace { BesidePointer, AtPointer };
    void bigCursorOn(BigCursorPlace place);
    void bigCursorOff();
    void showMagnifier();
    void hideMagnifier();
    void magnifierHidden();
    // Installs or removes the hook so that it is in exactly while a
    // feature needs it.
    void updateHook();
    void placeWindows(const QPoint &pointer);

    QPointer<QWidget> m_window;
    QTMagnifier *m_magnifier = nullptr;
    customMouse *m_bigCursor = nullptr;
    followMouseInfo *m_penLabel = nullptr;
    ClickCounter *m_rightClicks;
    bool m_globalHook = false;
    bool m_magnify = false;
    bool m_globalMouse = false;
    bool m_bigCursorShown = false;
    bool m_drawing = true;
    int m_cursorSize = 40;
    QString m_cursorPicture = QStringLiteral("pen0.png");
};
