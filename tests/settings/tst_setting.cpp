/*
 * Tests the settings dialog `Setting` from outside, through its child widgets found by object
 * name, its public setters and the signals it emits. Each test builds a `ShownSetting`, which is
 * the dialog shown over an owner widget. It then drives controls with simulated clicks and keys
 * and checks what `QSignalSpy` caught and what the widgets show. Colour and file dialogs that a
 * click opens are answered by a `whenDialog` callback. That callback is registered before the
 * click, because the click only returns once such a dialog has closed. Cursor previews are checked
 * pixel by pixel against resource pictures scaled the same way.
 */
#include "SettingTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

using SettingTest::ShownSetting;

// Each slot with a `_data` twin runs once per row that twin adds.
class tst_Setting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void keyTexts_data();
    void keyTexts();
    void keyHelp();
    void controlEmitsItsValue_data();
    void controlEmitsItsValue();
    void typedMouseSize_data();
    void typedMouseSize();
    void settersFillControls();
    void boardMode_data();
    void boardMode();
    void customBoardColour_data();
    void customBoardColour();
    void listSetters_data();
    void listSetters();
    void mouseTypeSetter_data();
    void mouseTypeSetter();
    void cursorPreview();
    void uploadedCursorPicture_data();
    void uploadedCursorPicture();
    void toolBox_data();
    void toolBox();
    void magnifierButtonOnlyTurnsOn();
    void closing();
    void desktopLinkChecksBox();
};

// The cursor's pixmap is converted to `ARGB32`, so it compares pixel for pixel with
// `expectedPicture`, which uses the same format.
static QImage cursorImage(const QWidget *widget)
{
    return widget->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Scales into a size-by-size square keeping the aspect ratio, with nearest-pixel sampling. For
// example, a 40×40 picture at size 30 becomes 30×30. The dialog must scale the same way for the
// images to be equal.
static QImage expectedPicture(const QString &path, int size)
{
    return QPixmap(path).scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation)
        .toImage().convertToFormat(QImage::Format_ARGB32);
}

void tst_Setting::initTestCase()
{
    // Hiding a test's dialog must not end the application before the later tests run.
    QApplication::setQuitOnLastWindowClosed(false);
    // The dialog builds its window title from the application name and version set here (see
    // `form`).
    QCoreApplication::setApplicationName(QStringLiteral("lumo课堂助手"));
    QCoreApplication::setApplicationVersion(QStringLiteral("v6.0"));
}

void tst_Setting::form()
{
    ShownSetting s;
    // The title is the name, then the version, then a fixed suffix.
    QCOMPARE(s.dialog->windowTitle(), QStringLiteral("lumo课堂助手v6.0设置中心^_^"));
    const Qt::WindowFlags flags = s.dialog->windowFlags();
    // A dialog: every window manager hands a new one the keyboard.
    QVERIFY((flags & Qt::WindowType_Mask) == Qt::Dialog);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // framed by the window manager, with a title and a close button
    QVERIFY(!(flags & Qt::BypassWindowManagerHint));
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(s.dialog->isModal());

    // Asking for a larger size is ignored: the dialog keeps a fixed 777 by 484.
    s.dialog->resize(1000, 700);
    QCOMPARE(s.dialog->size(), QSize(777, 484));

    auto *tabs = s.child<QTabWidget>("tabWidget");
    // Both the tab texts and the page object names are checked in order, so reordering tabs breaks
    // this test and the tests that select a tab by index.
    const QStringList titles = {"系统设置", "录屏设置", "快捷键设置", "百宝箱", "关于软件", "快捷操作说明"};
    const QStringList pages = {"system", "record", "myShortCut", "pen", "about", "hotkey"};
    QCOMPARE(tabs->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(tabs->tabText(i), titles.at(i));
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
    }
    QCOMPARE(tabs->currentIndex(), 0);
    // Index 3 is the toolbox page, which `setCurrentTab(3)` selects in later tests.
    QCOMPARE(tabs->tabToolTip(3), QStringLiteral("百宝箱相关参数设置"));
    QCOMPARE(s.child<QLabel>("label_30")->text(), QStringLiteral("自定义快捷键需重启软件才能生效！！！"));

    // initial values the setters and the owner rely on
    QVERIFY(s.child<QRadioButton>("helperRadio")->isChecked());
    // The setters later in this file fall back to these items when given a value that is not
    // listed (see `listSetters`).
    QCOMPARE(s.child<QComboBox>("grideSize")->currentText(), QStringLiteral("32"));
    QCOMPARE(s.child<QComboBox>("trackSaveTime")->currentText(), QStringLiteral("500"));
    QCOMPARE(s.child<QLineEdit>("mouseSize")->text(), QStringLiteral("30"));
    QCOMPARE(s.child<QSlider>("horizontalSlider")->value(), 30);
    QCOMPARE(s.child<QSpinBox>("mouseAphla")->value(), 255);
    auto *styles = s.child<QComboBox>("mouseType");
    // There are 18 styles, so the last index is 17. Every style must have a non-empty icon, and a
    // failing row names itself by its text.
    QCOMPARE(styles->count(), 18);
    QCOMPARE(styles->itemText(17), QStringLiteral("铅笔"));
    for (int i = 0; i < styles->count(); ++i)
        QVERIFY2(!styles->itemIcon(i).pixmap(16, 16).isNull(), qPrintable(styles->itemText(i)));

    // the preview shows the first style at 30 pixels
    QCOMPARE(cursorImage(s.child<QWidget>("system")), expectedPicture(":/res/mouse/pen0.png", 30));
    // The hot spot is the picture's top-left corner, so the pointer's tip is at that corner.
    QCOMPARE(s.dialog->cursor().hotSpot(), QPoint(0, 0));
}

// The texts beside the options that name their hot key, each in its own
// spacing.
void tst_Setting::keyTexts_data()
{
    // Texts are compared exactly, so the mix of full-width and plain parentheses and the spaces
    // inside them must stay as they are.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("helperRadio") << "helperRadio" << "助手模式(Alt+F1)";
    QTest::newRow("whiteBoardRadio") << "whiteBoardRadio" << "白板模式(Alt+F2)";
    QTest::newRow("blackBoardRadio") << "blackBoardRadio" << "黑板模式(Alt+F3)";
    QTest::newRow("customBoardRadio") << "customBoardRadio" << "自定义背景(Ctrl+Alt+C)";
    QTest::newRow("isAutoRun") << "isAutoRun" << "开机自动启动（Ctrl + Alt + A）";
    QTest::newRow("isTrayIconShow") << "isTrayIconShow" << "隐藏到托盘（Alt + Enter）";
    QTest::newRow("toDeskTop") << "toDeskTop" << "添加到桌面（Ctrl + Alt + V ）";
    QTest::newRow("lockMenu") << "lockMenu" << "锁定(Alt+L)";
    QTest::newRow("isShowGride") << "isShowGride" << "网格背景（Alt + G）";
    QTest::newRow("isSolid") << "isSolid" << "填充颜色(Alt+H)";
    QTest::newRow("isMagnify") << "isMagnify" << "开启放大镜(Ctrl+M)";
    QTest::newRow("isAiExam") << "isAiExam" << "AI考试助手(Ctrl+Alt+E)";
    QTest::newRow("isGlobalMouse") << "isGlobalMouse" << "全局鼠标(Ctrl+Alt+M)";
}

void tst_Setting::keyTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    ShownSetting s;
    // `QAbstractButton` matches both check boxes and radio buttons, and a hidden button fails the
    // row.
    const auto *button = s.dialog->findChild<QAbstractButton *>(name);
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->text(), text);
}

// The page of key help, paragraph by paragraph as the teacher reads it.
void tst_Setting::keyHelp()
{
    ShownSetting s;
    // Splitting on newlines and removing empty lines makes blank lines between paragraphs
    // irrelevant. A paragraph broken over two lines would, however, count as two.
    QStringList shown = s.child<QTextEdit>("textEdit")->toPlainText().split(QLatin1Char('\n'));
    shown.removeAll(QString());
    // The pen-type entry is three literals joined into one string, so on the page it must be a
    // single paragraph.
    const QStringList expected = {
        "模式切换：Alt+F1(助手模式)、Alt+F2(白板模式)、Alt+F3(黑板模式)、Ctrl+Alt+C(自定义模式)",
        "软件开关：Alt+Space（推荐）、Ctrl+Alt+Enter（备用）、Shift+Enter（右键双击开关）",
        "托盘显示：Alt + Enter（最小化到托盘）",
        "菜单切换：Alt + M",
        "菜单锁定：Alt + L",
        "新建画布：Alt + N",
        "设置中心：Alt + S",
        "复制：Alt + C",
        "粘贴：Alt + V",
        "撤消：Alt + Z",
        "全选：Alt + A",
        "重做: Alt + Y",
        "橡皮擦: Alt + E",
        "清空画布：Alt + D",
        "隐藏内容: Ctrl + B",
        "保存文件：Ctrl + S",
        "打开文件：Ctrl + O",
        "关闭助手：Alt + Q",
        "截图助手：自由截图（Alt + X）、全屏截图（Alt + P），支持右键菜单操作。",
        "画笔类型：曲线（Q）、虚线（X）、直线（Z）、直线箭头（A）、圆（Y）、矩形（J）、多边形（D）、文本（T）、"
        "平行四边形（P）、菱形（L）、三角形（S）、直角三角形（R）、大箭头（>）、同心圆（V）、轨迹笔（G）、"
        "梯形（T）、闪电（M）、五角星（W）、荧光笔（B）、坐标轴（C）",
        "画笔颜色：通过数字键0-9快速切换或通过工具栏颜色管理器切换",
        "画笔粗细：+（加粗）、-（变细）",
        "鼠标样式：Alt + 数字0-9快速切换或设置中心切换",
        "图像移动：Alt + F(释放鼠标，选择操作对象) 可通过上、下、左、右按键进行微调移动，也可以直接通过鼠标拖动",
        "图像删除：通过鼠标拖动选择要删除的图像，直接按删除键delete，或者点击右键选择删除",
        "开机启动：Ctrl + Alt + A",
        "添加到桌面：Ctrl + Alt + V",
        "放大镜：Ctrl + M",
        "全局鼠标：Ctrl + Alt + M",
        "AI考试助手：Ctrl + Alt + E",
        "跟随鼠标提示信息：Ctrl + Alt + F",
        "虚线边框：Ctrl + Alt + D",
        "导入图片：Alt + O",
        "绘制梯形：Alt + T",
        "图像填充颜色: Alt + H",
        "对象旋转：Alt + R",
        "网格背景：Alt + G",
        "颜色透明度：Alt + ↑（增加） Alt + ↓（减小）",
        "鼠标大小：Shift + ↑（增加） Shift + ↓（减小）",
        "绘制正圆、正方形、正三角形：按Ctrl不放",
        "绘制水平直线，水平箭头线：按Ctrl不放",
        "绘制垂直直线、垂直箭头线：按Alt不放",
        "绘制虚线与实线切换：按一下Shift键",
    };
    QCOMPARE(shown, expected);
}

// How a control is worked: `Click` on its indicator, `Down` arrow for combo boxes and the spin
// box, and `Right` arrow for the slider.
enum class Gesture { Click, Down, Right };
// Needed so `Gesture` can be a `QTest` data column.
Q_DECLARE_METATYPE(Gesture)

void tst_Setting::controlEmitsItsValue_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Gesture>("gesture");
    // The signal is kept as a `SIGNAL()` string because `QSignalSpy` takes it by signature here.
    // The value is the expected first argument.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariant>("value");

    const auto click = Gesture::Click;
    // These two boxes report their check state as an int, 2 being `Qt::Checked`; the other boxes
    // report a bool.
    QTest::newRow("lockMenu") << "lockMenu" << click << QByteArray(SIGNAL(sendLockMenuStatus(int))) << QVariant(2);
    QTest::newRow("isSolid") << "isSolid" << click << QByteArray(SIGNAL(sendIsSolid(int))) << QVariant(2);
    QTest::newRow("isAutoRun") << "isAutoRun" << click << QByteArray(SIGNAL(sendIsAutoRun(bool))) << QVariant(true);
    QTest::newRow("isTrayIconShow") << "isTrayIconShow" << click << QByteArray(SIGNAL(sendTrayIconShow(bool))) << QVariant(true);
    QTest::newRow("toDeskTop") << "toDeskTop" << click << QByteArray(SIGNAL(sendIsToDesk(bool))) << QVariant(true);
    QTest::newRow("isShowGride") << "isShowGride" << click << QByteArray(SIGNAL(sendIsShowGride(bool))) << QVariant(true);
    QTest::newRow("isMagnify") << "isMagnify" << click << QByteArray(SIGNAL(sendIsMagnify(bool))) << QVariant(true);
    QTest::newRow("isAiExam") << "isAiExam" << click << QByteArray(SIGNAL(sendIsAiExam(bool))) << QVariant(true);
    QTest::newRow("isGlobalMouse") << "isGlobalMouse" << click << QByteArray(SIGNAL(sendIsGlobalMouse(bool))) << QVariant(true);
    // `helperRadio` starts checked (see `form`), yet one report is still expected, so a click on
    // the already-checked radio must emit.
    QTest::newRow("helperRadio") << "helperRadio" << click << QByteArray(SIGNAL(sendHelperModelStr(QString))) << QVariant("transparent");
    QTest::newRow("whiteBoardRadio") << "whiteBoardRadio" << click << QByteArray(SIGNAL(sendHelperModelStr(QString))) << QVariant("#ffffff");
    QTest::newRow("blackBoardRadio") << "blackBoardRadio" << click << QByteArray(SIGNAL(sendHelperModelStr(QString))) << QVariant("#0b3616");
    // One key press moves each control one step from its initial value. The combo boxes go to
    // their next item (32 to 64, 500 to 800, pen0 to `pen1.png`), the spin box goes from 255 to
    // 180, and the slider goes from 30 to 35.
    QTest::newRow("defaultMenu") << "defaultMenu" << Gesture::Down << QByteArray(SIGNAL(sendDefaultMenuNum(int))) << QVariant(1);
    QTest::newRow("grideSize") << "grideSize" << Gesture::Down << QByteArray(SIGNAL(sendGrideSize(int))) << QVariant(64);
    QTest::newRow("trackSaveTime") << "trackSaveTime" << Gesture::Down << QByteArray(SIGNAL(sendTrackSaveTime(int))) << QVariant(800);
    QTest::newRow("mouseAphla") << "mouseAphla" << Gesture::Down << QByteArray(SIGNAL(sendMouseAphla(int))) << QVariant(180);
    QTest::newRow("mouseType") << "mouseType" << Gesture::Down << QByteArray(SIGNAL(sendMouseType(QString))) << QVariant("pen1.png");
    QTest::newRow("horizontalSlider") << "horizontalSlider" << Gesture::Right << QByteArray(SIGNAL(sendMouseSize(int))) << QVariant(35);
}

void tst_Setting::controlEmitsItsValue()
{
    QFETCH(QString, control);
    QFETCH(Gesture, gesture);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, value);

    ShownSetting s;
    QWidget *widget = s.child<QWidget>(control);
    // The spy is made after the dialog is built, so only the emissions caused by the gesture are
    // counted.
    QSignalSpy spy(s.dialog, signal.constData());
    switch (gesture) {
    case Gesture::Click:
        // Clicking at the indicator rather than the centre makes the click land on the box or
        // circle, not on the text.
        QTest::mouseClick(widget, Qt::LeftButton, {}, SettingTest::indicatorPoint(widget));
        break;
    case Gesture::Down:
        QTest::keyClick(widget, Qt::Key_Down);
        break;
    case Gesture::Right:
        QTest::keyClick(widget, Qt::Key_Right);
        break;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0), value);

    // Only check boxes are clicked a second time, because clicking a radio button again leaves it
    // checked.
    if (gesture == Gesture::Click && qobject_cast<QCheckBox *>(widget)) {
        // and back off again
        QTest::mouseClick(widget, Qt::LeftButton, {}, SettingTest::indicatorPoint(widget));
        QCOMPARE(spy.count(), 2);
        // Unchecking reports `false` to bool signals and 0 to the int signals.
        QCOMPARE(spy.at(1).at(0), value.type() == QVariant::Bool ? QVariant(false) : QVariant(0));
    }
}

void tst_Setting::typedMouseSize_data()
{
    // Typed sizes are held to 20..300: "5" gives 20, "999" gives 300, and text that is not a
    // number gives 20.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("reported");

    QTest::newRow("in range") << "150" << 150;
    QTest::newRow("below the range") << "5" << 20;
    QTest::newRow("above the range") << "999" << 300;
    QTest::newRow("no number") << "ab" << 20;
}

void tst_Setting::typedMouseSize()
{
    QFETCH(QString, typed);
    QFETCH(int, reported);

    ShownSetting s;
    auto *edit = s.child<QLineEdit>("mouseSize");
    auto *slider = s.child<QSlider>("horizontalSlider");
    QSignalSpy spy(s.dialog, &Setting::sendMouseSize);
    // Select-all and Backspace empty the edit, which already emits once. Each typed character then
    // emits once more: "150" gives "", "1", "15" and "150", so 4 reports (20, 20, 20, 150).
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);

    // the text stays as typed: nothing rewrites it under the user's keys
    QCOMPARE(edit->text(), typed);
    QCOMPARE(spy.count(), typed.size() + 1);
    for (const QList<QVariant> &emitted : spy)
        QVERIFY(emitted.at(0).toInt() >= 20 && emitted.at(0).toInt() <= 300);
    QCOMPARE(spy.last().at(0).toInt(), reported);
    QCOMPARE(slider->value(), reported);
    // The dialog's cursor follows the clamped size.
    QCOMPARE(cursorImage(s.dialog), expectedPicture(":/res/mouse/pen0.png", reported));
}

void tst_Setting::settersFillControls()
{
    ShownSetting s;
    // The spy is made before the setters, so a report caused by a setter is counted.
    QSignalSpy solid(s.dialog, &Setting::sendIsSolid);
    s.dialog->setLockMenu(true);
    s.dialog->setDefaultMenu(3);
    // `false` checks the box, because the owner passes its hollow flag (see below).
    s.dialog->setIsSolid(false);
    s.dialog->setIsMagnify(true);
    s.dialog->setIsAiExam(true);
    s.dialog->setIsGlobalMouse(true);
    s.dialog->setIsTrayIconShow(true);
    s.dialog->setIsAutoRun(true);
    s.dialog->setToDeskTop(true);
    s.dialog->setIsShowGride(true);
    s.dialog->setGrideSize(128);
    s.dialog->setTrackSaveTime(2000);
    // 500 is beyond the range, so the slider ends at 300. The opacity 10 likewise ends at 30.
    s.dialog->setMouseSize(500);
    s.dialog->setMouseAphla(10);
    s.dialog->setCurrentTab(3);

    // All nine boxes must be checked after the setters, including `isSolid`, which was set with
    // `false`.
    for (const char *box : {"lockMenu", "isSolid", "isMagnify", "isAiExam", "isGlobalMouse",
                            "isTrayIconShow", "isAutoRun", "toDeskTop", "isShowGride"})
        QVERIFY2(s.child<QCheckBox>(box)->isChecked(), box);
    QCOMPARE(s.child<QComboBox>("defaultMenu")->currentIndex(), 3);
    QCOMPARE(s.child<QComboBox>("grideSize")->currentText(), QStringLiteral("128"));
    QCOMPARE(s.child<QComboBox>("trackSaveTime")->currentText(), QStringLiteral("2000"));
    QCOMPARE(s.child<QSlider>("horizontalSlider")->value(), 300);
    QCOMPARE(s.child<QSpinBox>("mouseAphla")->value(), 30);
    QCOMPARE(s.child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QStringLiteral("pen"));
    // a control changed by a setter reports like one changed by the user
    QCOMPARE(solid.count(), 1);
    // 2 is `Qt::Checked`.
    QCOMPARE(solid.at(0).at(0).toInt(), 2);

    s.dialog->setIsSolid(true); // the owner passes its hollow flag
    // Passing `true` unchecks the box.
    QVERIFY(!s.child<QCheckBox>("isSolid")->isChecked());
}

void tst_Setting::boardMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("radio");

    // Only the exact lowercase names pick their radio: "White" and "" fall to the custom radio, as
    // does any unknown name.
    QTest::newRow("white") << "white" << "whiteBoardRadio";
    QTest::newRow("black") << "black" << "blackBoardRadio";
    QTest::newRow("transparent") << "transparent" << "helperRadio";
    QTest::newRow("other") << "other" << "customBoardRadio";
    QTest::newRow("capitalised") << "White" << "customBoardRadio";
    QTest::newRow("empty") << "" << "customBoardRadio";
}

void tst_Setting::boardMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, radio);

    ShownSetting s;
    // Starting from black gives every row a known checked radio; for the "black" row nothing
    // changes.
    s.dialog->setBoardMode("black");
    QSignalSpy spy(s.dialog, &Setting::sendHelperModelStr);
    s.dialog->setBoardMode(mode);
    const QStringList radios = {"helperRadio", "whiteBoardRadio", "blackBoardRadio", "customBoardRadio"};
    for (const QString &name : radios)
        QCOMPARE(s.child<QRadioButton>(name)->isChecked(), name == radio);
    QCOMPARE(spy.count(), 0); // only a click reports a board
}

void tst_Setting::customBoardColour_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("checkedAfter");

    // Accepting reports the colour as lowercase `#rrggbb` and leaves the custom radio checked.
    // Cancelling reports nothing and checks the previously chosen radio again.
    QTest::newRow("chosen") << true << QStringList{"#12ab9c"} << "customBoardRadio";
    QTest::newRow("cancelled") << false << QStringList{} << "whiteBoardRadio";
}

void tst_Setting::customBoardColour()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, emitted);
    QFETCH(QString, checkedAfter);

    ShownSetting s;
    auto *white = s.child<QRadioButton>("whiteBoardRadio");
    // White is chosen before the spy exists, so its report is not counted, and it is the radio a
    // cancel must restore.
    QTest::mouseClick(white, Qt::LeftButton, {}, SettingTest::indicatorPoint(white));
    QSignalSpy spy(s.dialog, &Setting::sendHelperModelStr);

    QString title;
    // Registered before the click, because the click does not return until the colour dialog is
    // closed. The poll timer finds and answers the dialog meanwhile.
    SettingTest::whenDialog<QColorDialog>([&](QColorDialog *dialog) {
        title = dialog->windowTitle();
        if (accept) {
            dialog->setCurrentColor(QColor(0x12, 0xab, 0x9c));
            QTest::keyClick(dialog, Qt::Key_Return);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    auto *custom = s.child<QRadioButton>("customBoardRadio");
    QTest::mouseClick(custom, Qt::LeftButton, {}, SettingTest::indicatorPoint(custom));

    // The title is captured inside the callback and checked only after the click has returned.
    QCOMPARE(title, QStringLiteral("请选择背景颜色:"));
    QStringList values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toString();
    QCOMPARE(values, emitted);
    QVERIFY(s.child<QRadioButton>(checkedAfter)->isChecked());
}

void tst_Setting::listSetters_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("gridShown");
    QTest::addColumn<QString>("trackShown");

    QTest::newRow("items") << 8 << 300 << "8" << "300";
    QTest::newRow("last items") << 256 << 2000 << "256" << "2000";
    // A value that is not among the items leaves the initial 32 and 500.
    QTest::newRow("no such items") << 20 << 700 << "32" << "500";
}

void tst_Setting::listSetters()
{
    QFETCH(int, grid);
    QFETCH(int, track);
    QFETCH(QString, gridShown);
    QFETCH(QString, trackShown);

    ShownSetting s;
    s.dialog->setGrideSize(grid);
    s.dialog->setTrackSaveTime(track);
    QCOMPARE(s.child<QComboBox>("grideSize")->currentText(), gridShown);
    QCOMPARE(s.child<QComboBox>("trackSaveTime")->currentText(), trackShown);
}

void tst_Setting::mouseTypeSetter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("picture");

    // `pen12.png` selects style 12. A name with no digit selects style 0. A number past the last
    // style, or an over-long string of digits, leaves the style at 5. A file path also leaves it
    // at 5 but becomes the mouse picture.
    QTest::newRow("two digits") << "pen12.png" << 12 << "pen12.png";
    QTest::newRow("no digit") << "arrow.png" << 0 << "pen0.png";
    QTest::newRow("no such style") << "pen99.png" << 5 << "pen5.png";
    QTest::newRow("too many digits") << "9999999999" << 5 << "pen5.png";
    QTest::newRow("file path") << "/home/teacher/cursor.png" << 5 << "/home/teacher/cursor.png";
}

void tst_Setting::mouseTypeSetter()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, picture);

    ShownSetting s;
    // Setting `pen5.png` first shows whether a row moves the style or leaves it at 5.
    s.dialog->setMouseType("pen5.png");
    QSignalSpy spy(s.dialog, &Setting::sendMouseType);
    s.dialog->setMouseType(name);
    QCOMPARE(s.child<QComboBox>("mouseType")->currentIndex(), index);
    QCOMPARE(s.dialog->mousePicture(), picture);
    // Whatever the setter reports must be a style name starting with "pen" and without a minus
    // sign, so the path row must not be reported as a style.
    for (const QList<QVariant> &args : spy)
        QVERIFY2(args.at(0).toString().startsWith("pen") && !args.at(0).toString().contains('-'),
                 qPrintable(args.at(0).toString()));
}

void tst_Setting::cursorPreview()
{
    ShownSetting s;
    // The same picture at the same size goes to both the system page's cursor and the dialog's
    // cursor.
    s.dialog->setMouseCursor(64, "pen3.png");
    QCOMPARE(cursorImage(s.child<QWidget>("system")), expectedPicture(":/res/mouse/pen3.png", 64));
    QCOMPARE(cursorImage(s.dialog), expectedPicture(":/res/mouse/pen3.png", 64));

    // a picture that does not load shows the default pen, as the pointer
    // then does; a size of nothing keeps the preview as it is
    s.dialog->setMouseCursor(64, "/nonexistent/folder/cursor.png");
    QCOMPARE(cursorImage(s.dialog), expectedPicture(":/res/mouse/pen0.png", 64));
    // There is no style 33, so the default pen is shown at the new size 48.
    s.dialog->setMouseCursor(48, "pen33.png");
    QCOMPARE(cursorImage(s.dialog), expectedPicture(":/res/mouse/pen0.png", 48));
    s.dialog->setMouseCursor(64, "pen3.png");
    s.dialog->setMouseCursor(0, "pen4.png");
    QCOMPARE(cursorImage(s.dialog), expectedPicture(":/res/mouse/pen3.png", 64));

    // choosing a style shows it at the size in the edit
    auto *styles = s.child<QComboBox>("mouseType");
    // The size comes from `setMouseSize`. `End` selects the last style, index 17.
    s.dialog->setMouseSize(80);
    styles->setFocus();
    QTest::keyClick(styles, Qt::Key_End);
    QCOMPARE(styles->currentIndex(), 17);
    QCOMPARE(cursorImage(s.child<QWidget>("system")), expectedPicture(":/res/mouse/pen17.png", 80));
    QCOMPARE(s.child<QWidget>("system")->cursor().hotSpot(), QPoint(0, 0));
}

void tst_Setting::uploadedCursorPicture_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_Setting::uploadedCursorPicture()
{
    QFETCH(bool, accept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("my-own-cursor.png");
    // The left half is red and the right half transparent, so the scaled comparison also catches a
    // picture shifted or flipped.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(0, 0, 20, 40, QColor(200, 30, 30));
    QVERIFY(picture.save(path));

    ShownSetting s;
    QSignalSpy spy(s.dialog, &Setting::sendMouseType);
    QString caption;
    SettingTest::whenDialog<QFileDialog>([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        if (accept) {
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            // `QVERIFY` here returns only from the callback. If the field is missing, the dialog
            // is left to the delayed reject in `whenDialog`.
            QVERIFY(name);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    // The click returns once the file dialog has been answered.
    QTest::mouseClick(s.child<QPushButton>("uploadMousePic"), Qt::LeftButton);

    QCOMPARE(caption, QStringLiteral("请选择自定义鼠标样式图片（支持png jpg gif）"));
    if (!accept) {
        QCOMPARE(spy.count(), 0);
        // A cancelled choice keeps the default picture and reports nothing.
        QCOMPARE(s.dialog->mousePicture(), QStringLiteral(":/res/mouse/pen0.png"));
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), path);
    QCOMPARE(s.dialog->mousePicture(), path);
    // The uploaded picture is shown at the default size of 30.
    QCOMPARE(cursorImage(s.dialog), expectedPicture(path, 30));
}

void tst_Setting::toolBox_data()
{
    QTest::addColumn<QString>("button");
    // The caption is compared exactly, including a leading space. An empty program means the
    // button must report nothing.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("program");

    QTest::newRow("calculator") << "Calculators" << "计算器" << "calc";
    QTest::newRow("notepad") << "lumolumonote" << "AI记事本" << "./lumolumonote.exe";
    QTest::newRow("roll call") << "kvdmBtn" << "随机点名" << "./kvdm.exe";
    QTest::newRow("timer") << "lumolumoTime" << "定时闹钟" << "./lumolumotime.exe";
    QTest::newRow("recorder") << "arecorder" << "录音机" << "soundrecorder";
    QTest::newRow("AI") << "aiHelper" << " AI助手" << "./LumoLumoAI.exe";
    QTest::newRow("images") << "pushButton_8" << "图片助手" << "./lumoImage.exe";
    QTest::newRow("colour picker") << "pickColor" << "取色器" << "./kvshot.exe";
    QTest::newRow("tasks") << "pushButton_7" << "定时任务" << "";
    QTest::newRow("wallpaper") << "pushButton_3" << "动态桌面" << "";
    QTest::newRow("pet") << "pushButton_6" << "桌面宠物" << "";
}

void tst_Setting::toolBox()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, program);

    ShownSetting s;
    // Index 3 is the toolbox page; it must be current for the buttons to be exposed and to receive
    // the click.
    s.dialog->setCurrentTab(3);
    auto *widget = s.child<QPushButton>(button);
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QCOMPARE(widget->size(), QSize(90, 90));
    QVERIFY(!widget->icon().pixmap(50, 50).isNull());

    // the caption sits right below its button
    const QWidget *grid = widget->parentWidget();
    QLabel *below = nullptr;
    // The caption is the label in the same parent whose horizontal span covers the button's
    // centre, that starts below the button's bottom edge, and that has the smallest top of all
    // such labels.
    for (QLabel *label : grid->findChildren<QLabel *>()) {
        const QRect r = label->geometry();
        if (r.left() < widget->geometry().center().x() && r.right() > widget->geometry().center().x()
            && r.top() > widget->geometry().bottom()
            && (!below || r.top() < below->geometry().top()))
            below = label;
    }
    QVERIFY(below);
    QCOMPARE(below->text(), caption);

    QSignalSpy spy(s.dialog, &Setting::sendRunTool);
    QTest::mouseClick(widget, Qt::LeftButton);
    // Buttons with a program report it once through `sendRunTool`; the others report nothing.
    QCOMPARE(spy.count(), program.isEmpty() ? 0 : 1);
    if (!program.isEmpty())
        QCOMPARE(spy.at(0).at(0).toString(), program);
}

void tst_Setting::magnifierButtonOnlyTurnsOn()
{
    ShownSetting s;
    s.dialog->setCurrentTab(3);
    auto *button = s.child<QPushButton>("kvshot");
    QVERIFY(QTest::qWaitForWindowExposed(button));
    QSignalSpy magnify(s.dialog, &Setting::sendIsMagnify);
    QSignalSpy run(s.dialog, &Setting::sendRunTool);
    // Both clicks must report `true`: the button turns the magnifier on and never off, starts no
    // tool, and leaves the `isMagnify` box unchecked.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(magnify.count(), 2);
    QVERIFY(magnify.at(0).at(0).toBool() && magnify.at(1).at(0).toBool());
    QCOMPARE(run.count(), 0);
    QVERIFY(!s.child<QCheckBox>("isMagnify")->isChecked());
}

void tst_Setting::closing()
{
    {
        ShownSetting s;
        QSignalSpy closed(s.dialog, &Setting::closeSetting);
        QSignalSpy rejected(s.dialog, &QDialog::rejected);
        // Closing reports `closeSetting`, not a rejection, and hides the dialog.
        QVERIFY(s.dialog->close());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(rejected.count(), 0);
        QVERIFY(!s.dialog->isVisible());
    }
    {
        ShownSetting s;
        QSignalSpy closed(s.dialog, &Setting::closeSetting);
        QSignalSpy rejected(s.dialog, &QDialog::rejected);
        // Escape rejects the dialog without `closeSetting`, so the two ways of leaving are told
        // apart.
        QTest::keyClick(s.dialog, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(closed.count(), 0);
    }
}

void tst_Setting::desktopLinkChecksBox()
{
    // A `helper.desktop` file in the desktop folder is what makes a new dialog check `toDeskTop`.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(QDir().mkpath(desktop));
    QFile link(desktop + "/helper.desktop");
    QVERIFY(link.open(QIODevice::WriteOnly));
    link.write("[Desktop Entry]\nType=Application\nName=helper\nExec=\"/usr/bin/true\"\n");
    link.close();

    {
        ShownSetting s;
        // The check is made while the dialog is built.
        QVERIFY(s.child<QCheckBox>("toDeskTop")->isChecked());
        s.dialog->setToDeskTop(false); // the owner's stored flag wins
        QVERIFY(!s.child<QCheckBox>("toDeskTop")->isChecked());
    }
    QVERIFY(link.remove());
    ShownSetting s;
    // With the file removed, a newly built dialog starts unchecked.
    QVERIFY(!s.child<QCheckBox>("toDeskTop")->isChecked());
}

// Builds a `QApplication`, which the widgets and dialogs need.
QTEST_MAIN(tst_Setting)
#include "tst_setting.moc"
