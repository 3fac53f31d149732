// The settings centre connected to the real window, used as a teacher does:
// opened from the menu's gear, every control changed by a real click or
// key, and what follows looked at on the screen, in the files and on the
// pointer. On the bare X server and under openbox; under the other window
// managers of the kit's table, the boards (the colour dialog among them),
// the tool box and the centre opened and closed many times.
#include <QtTest>
#include <QX11Info>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include "AiQuestions.h"
#include "Autostart.h"
#include "BoxKit.h"
#include "ClipboardWatch.h"
#include "DesktopLink.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "Helper.h"
#include "HotKeyDefaults.h"
#include "LumoLumoAI.h"
#include "MenuKit.h"
#include "PageKit.h"
#include "PointerFeatures.h"
#include "ProcessTools.h"
#include "QTMagnifier.h"
#include "Setting.h"
#include "TestVariant.h"
#include "TrayIcon.h"
#include "TrayKit.h"
#include "XMenu.h"
#include "customMouse.h"
#include "touchPanel.h"
#include "DesktopSession.h"
#include "ScreenPixels.h"
#include "RootStacking.h"
#include "XDoTool.h"
#include "XWindows.h"

#include "XlibHeaders.h"
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <memory>

using namespace TrayKit;

namespace {

// An empty spot of the page, away from the menu and the settings centre.
const QPoint kSpot(150, 150);

// The pointer's picture as the X server shows it.
QImage pointerPicture()
{
    XFixesCursorImage *cursor = XFixesGetCursorImage(QX11Info::display());
    if (!cursor)
        return QImage();
    QImage image(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cursor->height; ++y)
        for (int x = 0; x < cursor->width; ++x)
            image.setPixel(x, y, QRgb(cursor->pixels[y * cursor->width + x] & 0xffffffffu));
    XFree(cursor);
    return image;
}

QImage expectedPicture(const QString &path, int size)
{
    return QPixmap(path)
        .scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool samePicture(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qAlpha(p) - qAlpha(q)) > 3 || qAbs(qRed(p) - qRed(q)) > 3 || qAbs(qGreen(p) - qGreen(q)) > 3
                || qAbs(qBlue(p) - qBlue(q)) > 3)
                return false;
        }
    return true;
}

// The pointer shows that picture once it is moved to `at`.
bool pointerShows(const QPoint &at, const QImage &expected)
{
    return XDoTool::exec({"mousemove", QString::number(at.x() + 7), QString::number(at.y() + 7), "mousemove",
                    QString::number(at.x()), QString::number(at.y())})
        && QTest::qWaitFor([&] { return samePicture(pointerPicture(), expected); }, 5000);
}

using MenuKit::onServer;
using MenuKit::clickShown;

// Whether the window is drawn over all of its area, not cut out of the
// screen, as the X server has it.
bool drawnWhole(const QWidget *window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-shape"), QStringLiteral("-id"), QString::number(window->windowHandle()->winId())});
    return xwininfo.waitForFinished(10000) && xwininfo.exitCode() == 0
           && xwininfo.readAllStandardOutput().contains("No window shape defined");
}

bool click(const QWidget *widget)
{
    return clickShown(widget, widget->rect().center());
}

// On the box of a check box or radio button.
bool clickBox(const QWidget *button)
{
    return clickShown(button, QPoint(8, button->height() / 2));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a key of the entry's [Desktop Entry] group.
QString entryValue(const QString &path, const QString &key)
{
    for (const QString &line : QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

// Columns of the screen area (relative to its left) holding the grid's
// grey on a white page; a line smoothed over two columns counts at its
// first.
QList<int> gridColumns(const QRect &area)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    QList<int> columns;
    bool previous = false;
    for (int x = 0; x < image.width(); ++x) {
        int grey = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            grey += (c.red() < 245 && c.red() > 200 && c.red() == c.green() && c.green() == c.blue()) ? 1 : 0;
        }
        const bool line = grey > image.height() / 3;
        if (line && !previous)
            columns << x;
        previous = line;
    }
    return columns;
}

// How many pixels of the screen area are not near that colour.
int pixelsOtherThan(const QRect &area, const QColor &colour)
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += near(image.pixelColor(x, y), colour) ? 0 : 1;
    return other;
}

QString helperIni()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/helper/helper.ini");
}

QString storedHotKey(const QString &name)
{
    QSettings ini(helperIni(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(QStringLiteral("shortCut/") + name).toString();
}

} // namespace

class TestSettingCentre : public QObject
{
    Q_OBJECT

private:
    // Typed into a file dialog: a path of keys the keyboard has.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/settingcentre-XXXXXX")};
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Helper> w;

    Setting *centre() const { return w->settingCentre(); }

    // A spot of the page that the open settings centre leaves free: kSpot,
    // or right of the centre where the window manager put the centre over
    // it (kwin_x11 at times places it in the screen's corner), beyond the
    // shadow a compositor draws around its frame.
    QPoint freeSpot() const
    {
        const QRect frame = XWindows::geometry(XWindows::topLevel(xid(centre())));
        return frame.adjusted(-100, -100, 100, 100).contains(kSpot) ? QPoint(frame.right() + 140, kSpot.y()) : kSpot;
    }

    template<typename W>
    W *control(const char *name) const
    {
        W *widget = centre() ? centre()->findChild<W *>(QLatin1String(name)) : nullptr;
        if (!widget)
            qWarning("no control %s", name);
        return widget;
    }

    void startWindow()
    {
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(XWindows::viewable(w->xMenu()));
    }

    // The menu's gear (or its tool box button), clicked once the user sees
    // it (clickShown); the settings centre on the screen with the keyboard,
    // on the page of that tab.
    bool openCentre(const char *button = "settingBtn", int tab = -1)
    {
        if (centre())
            return false;
        // Acted on once the window manager has taken the centre in and put
        // it where it stays (two looks in a row find it in one place):
        // kwin_x11 on a loaded machine has it viewable, with the keyboard,
        // before it moves it into its frame.
        QRect lastLook;
        const auto placed = [&] {
            const QRect server = XWindows::geometry(xid(centre()));
            const bool still = server == lastLook;
            lastLook = server;
            return still && (!WindowManager::isWindowManager(TestVariant::name()) || XWindows::managed(xid(centre())));
        };
        if (!click(w->xMenu()->findChild<QPushButton *>(QLatin1String(button)))
            || !QTest::qWaitFor(
                [&] { return centre() && XWindows::viewable(centre()) && centre()->isActiveWindow() && placed(); },
                10000))
            return false;
        if (tab < 0)
            return true;
        auto *tabs = control<QTabWidget>("tabWidget");
        return clickShown(tabs->tabBar(), tabs->tabBar()->tabRect(tab).center())
            && QTest::qWaitFor([tabs, tab] { return tabs->currentIndex() == tab; }, 5000);
    }

    // Escape, as the teacher closes it; gone for good afterwards.
    bool closeCentre()
    {
        QPointer<Setting> dialog = centre();
        return dialog && XDoTool::key("Escape")
            && QTest::qWaitFor([&] { return !centre() && dialog.isNull(); }, 10000) && !w->settingCentre();
    }

    bool chooseItem(QComboBox *combo, int index)
    {
        if (!click(combo))
            return false;
        QAbstractItemView *list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible() && XWindows::viewable(list->window()); }, 5000))
            return false;
        // The item's row, in the middle of the list's window (the view may
        // be wider than the window showing it). Pointed at first: the list
        // may still be settling where it opens, and the item under the
        // pointer is the one marked.
        const QModelIndex item = combo->model()->index(index, 0);
        const auto itemCentre = [list, item] {
            return QPoint(list->window()->frameGeometry().center().x(),
                          onServer(list->viewport(), list->visualRect(item).center()).y());
        };
        const auto pointAt = [&] {
            const QPoint at = itemCentre();
            return XDoTool::exec({"mousemove", QString::number(at.x() + 1), QString::number(at.y()), "mousemove",
                            QString::number(at.x()), QString::number(at.y())});
        };
        if (!QTest::qWaitFor([&] { return pointAt() && list->currentIndex() == item; }, 5000))
            return false;
        return clickAt(itemCentre())
            && QTest::qWaitFor([combo, index] { return combo->currentIndex() == index; }, 5000);
    }

    bool typeInto(QLineEdit *edit, const QString &text)
    {
        return click(edit) && XDoTool::key("ctrl+a")
            && XDoTool::type(text, 30)
            && QTest::qWaitFor([edit, text] { return edit->text() == text; }, 5000);
    }

    // A file dialog comes up above the settings centre: the path typed
    // into its name field, then Return.
    void answerFileDialog(const QString &path, bool *answered)
    {
        *answered = false;
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, poll, [=] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !XWindows::viewable(dialog) || !dialog->isActiveWindow())
                return;
            poll->stop();
            poll->deleteLater();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            *answered = name && typeInto(name, path) && XDoTool::key("Return");
            // Should the answer not reach it, the dialog goes so that the
            // test fails instead of hanging.
            QPointer<QFileDialog> guard(dialog);
            QTimer::singleShot(10000, dialog, [guard] {
                if (guard && guard->isVisible())
                    guard->reject();
            });
        });
        poll->start(50);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QApplication::setQuitOnLastWindowClosed(false);
        // A stand-in for the roll call lies beside this test (the build
        // puts it there); nothing of helper's lands in the working folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void init()
    {
        desktop = std::make_unique<Desktop>();
        desktop->markAsDesktop();
        desktop->show();
        QVERIFY(QTest::qWaitForWindowExposed(desktop.get()));
        startWindow();
    }

    void cleanup()
    {
        w.reset();
        desktop.reset();
        ProcessTools::terminate(QStringLiteral("kvdm"));
        QFile::remove(helperIni());
        Autostart::setEnabled(QStringLiteral("helper"), QString(), false);
        DesktopLink::setEnabled(QStringLiteral("helper"), QString(), false);
    }

    // Opened, the centre shows the window's state, and filling it changes
    // nothing of the window, its files or its links.
    void fillingShowsTheStateAndChangesNothing()
    {
        HelperSettings &settings = w->settings();
        QVERIFY(settings.setValue(SettingKey::mouseSize, 80));
        QVERIFY(settings.setValue(SettingKey::mouseType, QStringLiteral("pen5.png")));
        QVERIFY(settings.setValue(SettingKey::trackSavetime, 1000));
        QVERIFY(settings.setValue(SettingKey::isLockMenu, true));
        QVERIFY(settings.setHotKey(QStringLiteral("altQ"), QStringLiteral("Ctrl+Q")));
        QVERIFY(settings.setValue(SettingKey::isAutoRun, true));
        w->updateAutoRunLink();
        QVERIFY(settings.setValue(SettingKey::isToDesk, true));
        w->updateDesktopLink();
        PenState pen = w->pen();
        pen.alpha = 105;
        pen.hollow = false;
        w->setPen(pen);
        w->onBoardColor(QStringLiteral("#ffffff"));
        DrawScene *page = w->currentScene();
        page->setShowGrid(true);
        page->setGridSize(64);
        w->pointerFeatures()->onIsMagnify(true);
        w->clipboardWatch()->setAiExam(true);

        QStringList before;
        for (const HelperSettings::Row &row : HelperSettings::rows())
            before << QLatin1String(row.key) + QLatin1Char('=') + settings.text(HelperSetting(row.key));
        const QStringList files{helperIni(), Autostart::entryPath(QStringLiteral("helper")),
                                DesktopLink::linkPath(QStringLiteral("helper"))};
        QList<QPair<QByteArray, QDateTime>> filesBefore;
        for (const QString &file : files) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            filesBefore.append({fileBytes(file), QFileInfo(file).lastModified()});
        }

        QVERIFY(openCentre());
        QVERIFY(control<QCheckBox>("isAutoRun")->isChecked());
        QVERIFY(control<QCheckBox>("toDeskTop")->isChecked());
        QVERIFY(control<QCheckBox>("isShowGride")->isChecked());
        QCOMPARE(control<QComboBox>("grideSize")->currentText(), QStringLiteral("64"));
        QCOMPARE(control<QComboBox>("defaultMenu")->currentIndex(), 0);
        QVERIFY(!control<QCheckBox>("isTrayIconShow")->isChecked());
        QVERIFY(control<QCheckBox>("lockMenu")->isChecked());
        QVERIFY(control<QCheckBox>("isSolid")->isChecked());
        QVERIFY(control<QCheckBox>("isMagnify")->isChecked());
        QVERIFY(!control<QCheckBox>("isGlobalMouse")->isChecked());
        QVERIFY(control<QCheckBox>("isAiExam")->isChecked());
        QCOMPARE(control<QLineEdit>("mouseSize")->text(), QStringLiteral("80"));
        QCOMPARE(control<QSlider>("horizontalSlider")->value(), 80);
        QCOMPARE(control<QComboBox>("mouseType")->currentIndex(), 5);
        QCOMPARE(control<QSpinBox>("mouseAphla")->value(), 105);
        QCOMPARE(control<QComboBox>("trackSaveTime")->currentText(), QStringLiteral("1000"));
        QVERIFY(control<QRadioButton>("whiteBoardRadio")->isChecked());
        QCOMPARE(control<QLineEdit>("altQLine")->text(), QStringLiteral("Ctrl+Q"));
        QCOMPARE(control<QLineEdit>("altFLine")->text(), QStringLiteral("Alt+F"));
        QCOMPARE(control<QLineEdit>("altF1Line")->text(), QStringLiteral("Alt+F1"));
        QCOMPARE(control<QTabWidget>("tabWidget")->currentIndex(), 0);
        // The preview over its page is the teacher's cursor.
        const QWidget *system = control<QWidget>("system");
        QVERIFY(pointerShows(onServer(system, QPoint(system->width() / 2, system->height() - 20)),
                             expectedPicture(QStringLiteral(":/res/mouse/pen5.png"), 80)));

        QStringList after;
        for (const HelperSettings::Row &row : HelperSettings::rows())
            after << QLatin1String(row.key) + QLatin1Char('=') + settings.text(HelperSetting(row.key));
        QCOMPARE(after, before);
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(fileBytes(files.at(i)), filesBefore.at(i).first);
            QCOMPARE(QFileInfo(files.at(i)).lastModified(), filesBefore.at(i).second);
        }
        QCOMPARE(w->pen(), pen);
        QVERIFY(page->showGrid());
        QCOMPARE(page->gridSize(), 64);
        QVERIFY(w->pointerFeatures()->isMagnify());
        QVERIFY(w->clipboardWatch()->isAiExam());
        QVERIFY(!w->trayIcon()->isShown());
        QVERIFY(closeCentre());
    }

    // On a first start the page of the hot keys shows each key's default in
    // its field; the three keys without a field are Ctrl+Alt+V, Ctrl+Alt+C
    // and Ctrl+Alt+F.
    void hotKeyFieldsShowTheDefaults()
    {
        QVERIFY(openCentre("settingBtn", 2));
        QStringList withoutField;
        for (const HotKeyDefaults::Key &key : HotKeyDefaults::keys()) {
            const auto *field = centre()->findChild<QLineEdit *>(QLatin1String(key.name) + QStringLiteral("Line"));
            if (!field) {
                withoutField << QLatin1String(key.name);
                continue;
            }
            QVERIFY2(field->isVisible(), key.name);
            QCOMPARE(field->text(), QLatin1String(key.sequence));
        }
        QCOMPARE(withoutField, (QStringList{"ctrlAltV", "ctrlAltC", "ctrlAltF"}));
        QVERIFY(closeCentre());
    }

    // The board radios: the page shows the board at once; a custom colour
    // chosen shows, a cancelled choice changes nothing.
    void boards_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("助手模式") << "helperRadio" << "" << Desktop::green() << "transparent";
        QTest::newRow("白板模式") << "whiteBoardRadio" << "" << QColor(Qt::white) << "#ffffff";
        QTest::newRow("黑板模式") << "blackBoardRadio" << "" << QColor(0x0b, 0x36, 0x16) << "#0b3616";
        QTest::newRow("custom colour") << "customBoardRadio" << "OK" << QColor(0x12, 0x34, 0x56) << "#123456";
        QTest::newRow("custom cancelled") << "customBoardRadio" << "Cancel" << QColor(0xaa, 0x77, 0x33) << "#aa7733";
    }

    void boards()
    {
        QFETCH(QString, radio);
        QFETCH(QString, answer);
        QFETCH(QColor, shown);
        QFETCH(QString, stored);
        // The desktop of another program: helper's picture of it, taken
        // while it steps off the screen, must find it painted. The X server
        // paints the root window itself.
        desktop->hide();
        QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {"-solid", Desktop::green().name()}), 0);
        // A board to begin with that no row leads to.
        w->onBoardColor(QStringLiteral("#aa7733"));
        QTRY_VERIFY(near(Screen::pixel(kSpot), QColor(0xaa, 0x77, 0x33)));
        QVERIFY(openCentre());
        QVERIFY(control<QRadioButton>("customBoardRadio")->isChecked());
        bool answered = answer.isEmpty();
        // The colour dialog's button is clicked once it is up, and again
        // should the dialog still be up and have moved since (TrayKit's
        // clickUntil).
        QTimer poll;
        QPoint clickedAt(-1, -1);
        if (!answer.isEmpty()) {
            connect(&poll, &QTimer::timeout, &poll, [&] {
                auto *colours = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
                if (!colours || !XWindows::viewable(colours))
                    return;
                colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
                for (QAbstractButton *b : colours->findChildren<QAbstractButton *>()) {
                    const QPoint at = serverCentre(b);
                    if (b->isVisible() && b->text().remove(QLatin1Char('&')) == answer && at != clickedAt
                        && clickAt(at)) {
                        clickedAt = at;
                        answered = true;
                    }
                }
            });
            poll.start(50);
        }
        // A colour dialog that never shows is closed, so that the test fails
        // instead of waiting in it.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [] {
            if (auto *colours = qobject_cast<QColorDialog *>(QApplication::activeModalWidget()))
                colours->reject();
        });
        giveUp.start(20000);
        QVERIFY(clickBox(control<QRadioButton>(qPrintable(radio))));
        QTRY_VERIFY(answered);
        // The transparent board is a picture of the desktop, taken while the
        // page is cut out of the screen: the desktop shows meanwhile too.
        const QPoint spot = freeSpot();
        QTRY_VERIFY2(drawnWhole(w.get()) && near(Screen::pixel(spot), shown), qPrintable(Screen::pixel(spot).name()));
        QCOMPARE(w->settings().text(SettingKey::bgColor), stored);
        QCOMPARE(w->currentScene()->bgColorName(), stored);
        QCOMPARE(w->currentScene()->isTransparent(), stored == QLatin1String("transparent"));
        // The centre is still above the page and takes the mouse: a click
        // on another tab turns to it.
        // The transparent board steps the centre aside while it takes its
        // picture of the desktop: clicked once it is back where the user
        // sees it, with the pointer already there.
        auto *tabs = control<QTabWidget>("tabWidget");
        const auto tab = [tabs] { return onServer(tabs->tabBar(), tabs->tabBar()->tabRect(1).center()); };
        QVERIFY(XDoTool::moveTo(tab()));
        QTRY_VERIFY2(RootStacking::read().topmostAt(tab()) == XWindows::topLevel(XWindows::id(centre())),
                     qPrintable(RootStacking::read().text()));
        QVERIFY(clickAt(tab()));
        QTRY_COMPARE(tabs->currentIndex(), 1);
        // Where it lay, the board shows once it is closed: no picture of it
        // stays on the page.
        const QRect centreArea = centre()->frameGeometry();
        QVERIFY(closeCentre());
        QTRY_VERIFY2(pixelsOtherThan(centreArea, shown) == 0,
                     qPrintable(QStringLiteral("%1 pixels of %2,%3 %4x%5 are no board")
                                    .arg(pixelsOtherThan(centreArea, shown))
                                    .arg(centreArea.x())
                                    .arg(centreArea.y())
                                    .arg(centreArea.width())
                                    .arg(centreArea.height())));
        // Drawing goes on on that board.
        QVERIFY(PageKit::strokeOn(w->currentScene(), {300, 600}, {400, 600}));
        QVERIFY(near(Screen::pixel(kSpot), shown));
    }

    // The window's own handler leaves the board as it is for a name that is
    // no colour (what a cancelled colour dialog once reported).
    void boardNamedNoColourChangesNothing()
    {
        w->onBoardColor(QStringLiteral("#ffffff"));
        QVERIFY(openCentre());
        for (const QString &name : {QString(), QStringLiteral("#12345"), QStringLiteral("nocolour")})
            emit centre()->sendHelperModelStr(name);
        QTRY_VERIFY(near(Screen::pixel(kSpot), Qt::white));
        QCOMPARE(w->settings().text(SettingKey::bgColor), QStringLiteral("#ffffff"));
        QCOMPARE(w->currentScene()->sceneColor(), QColor(Qt::white));
        QVERIFY(closeCentre());
    }

    // The start-up entry and the desktop link appear with their boxes and
    // go with them; each is a valid entry that starts this program.
    void links_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("autostart");
        QTest::newRow("开机自动启动") << "isAutoRun" << true;
        QTest::newRow("添加到桌面") << "toDeskTop" << false;
    }

    void links()
    {
        QFETCH(QString, box);
        QFETCH(bool, autostart);
        const QString entry = autostart ? Autostart::entryPath(QStringLiteral("helper"))
                                        : DesktopLink::linkPath(QStringLiteral("helper"));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(openCentre());
        auto *check = control<QCheckBox>(qPrintable(box));
        QVERIFY(!check->isChecked());
        QVERIFY(clickBox(check));
        QTRY_VERIFY(QFile::exists(entry));
        QVERIFY(check->isChecked());
        QVERIFY(w->settings().flag(autostart ? SettingKey::isAutoRun : SettingKey::isToDesk));

        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished(30000));
        QCOMPARE(validate.readAll(), QByteArray());
        QCOMPARE(validate.exitCode(), 0);
        QCOMPARE(entryValue(entry, QStringLiteral("Exec")),
                 QLatin1Char('"') + QCoreApplication::applicationFilePath() + QLatin1Char('"'));
        QCOMPARE(entryValue(entry, QStringLiteral("Name")), QStringLiteral("lumo课堂助手"));
        QCOMPARE(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("helper"));
        QCOMPARE(QFileInfo(entry).isExecutable(), !autostart);

        // Launched as the desktop does, it starts this very program.
        const QString marker = m_dir.filePath(QStringLiteral("launched"));
        QProcess launch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_LAUNCH_MARKER"), marker);
        launch.setProcessEnvironment(env);
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        QVERIFY(launch.waitForFinished(30000));
        QCOMPARE(launch.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(marker), QCoreApplication::applicationFilePath().toUtf8(), 20000);
        QFile::remove(marker);

        QVERIFY(clickBox(check));
        QTRY_VERIFY(!QFile::exists(entry));
        QVERIFY(!check->isChecked());
        QVERIFY(!w->settings().flag(autostart ? SettingKey::isAutoRun : SettingKey::isToDesk));
        QVERIFY(closeCentre());
    }

    // A link the teacher removed by hand is not shown as on.
    void removedLinkShowsOff()
    {
        QVERIFY(w->settings().setValue(SettingKey::isToDesk, true));
        w->updateDesktopLink();
        QVERIFY(QFile::exists(DesktopLink::linkPath(QStringLiteral("helper"))));
        QVERIFY(QFile::remove(DesktopLink::linkPath(QStringLiteral("helper"))));
        QVERIFY(openCentre());
        QVERIFY(!control<QCheckBox>("toDeskTop")->isChecked());
        QVERIFY(!control<QCheckBox>("isAutoRun")->isChecked());
        QVERIFY(!w->settings().flag(SettingKey::isToDesk));
        QVERIFY(closeCentre());
    }

    // The switches of the magnifier and the big cursor bring their windows
    // up and take them away; the tool box's magnifier only brings it up.
    void pointerWindows_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("开启放大镜") << "isMagnify";
        QTest::newRow("全局鼠标") << "isGlobalMouse";
        QTest::newRow("百宝箱 放大镜") << "kvshot";
    }

    void pointerWindows()
    {
        QFETCH(QString, box);
        const bool fromToolBox = box == QLatin1String("kvshot");
        QVERIFY(openCentre("settingBtn", fromToolBox ? 3 : -1));
        QWidget *window = box == QLatin1String("isGlobalMouse") ? static_cast<QWidget *>(w->pointerFeatures()->bigCursor())
                                                                : w->pointerFeatures()->magnifier();
        QVERIFY(!XWindows::viewable(window));
        QWidget *target = fromToolBox ? static_cast<QWidget *>(control<QPushButton>("kvshot"))
                                      : control<QCheckBox>(qPrintable(box));
        const QPoint at = fromToolBox ? onServer(target, target->rect().center())
                                      : onServer(target, QPoint(8, target->height() / 2));
        QSignalSpy magnify(centre(), &Setting::sendIsMagnify);
        QVERIFY(clickAt(at));
        QTRY_VERIFY(XWindows::viewable(window));
        // The magnifier comes up at the pointer and steps beside it as the
        // pointer moves on.
        QVERIFY(XDoTool::exec({"mousemove_relative", "--", "30", "0"}) && XDoTool::exec({"mousemove_relative", "--", "-30", "0"}));
        QTRY_VERIFY(!window->frameGeometry().contains(at));
        QVERIFY(clickAt(at));
        if (fromToolBox) {
            QTRY_COMPARE(magnify.count(), 2);
            QVERIFY(XWindows::viewable(window));
            QVERIFY(centre());
            // The box shows the magnifier that is up.
            QVERIFY(control<QCheckBox>("isMagnify")->isChecked());
        } else {
            QTRY_VERIFY(!XWindows::viewable(window));
        }
        QVERIFY(closeCentre());
    }

    // "开启放大镜" follows the magnifier: a right click closes it and clears
    // the box, and the next click on the box brings it back.
    void magnifierBoxFollowsTheMagnifier()
    {
        QVERIFY(openCentre());
        QWidget *magnifier = w->pointerFeatures()->magnifier();
        auto *box = control<QCheckBox>("isMagnify");
        QVERIFY(!box->isChecked());
        QVERIFY(clickBox(box));
        QTRY_VERIFY(XWindows::viewable(magnifier));
        QVERIFY(box->isChecked());
        // A right click anywhere (here on the dialog's empty corner).
        QVERIFY(clickAt(onServer(centre(), QPoint(centre()->width() - 8, centre()->height() - 8)), 3));
        QTRY_VERIFY(!XWindows::viewable(magnifier));
        QTRY_VERIFY(!box->isChecked());
        QVERIFY(!w->pointerFeatures()->isMagnify());
        QVERIFY(clickBox(box));
        QTRY_VERIFY(XWindows::viewable(magnifier));
        QVERIFY(box->isChecked());
        // It comes up at the pointer and steps beside it once that moves.
        const QPoint onBox = onServer(box, QPoint(8, box->height() / 2));
        QVERIFY(XDoTool::exec({"mousemove_relative", "--", "30", "0"}) && XDoTool::exec({"mousemove_relative", "--", "-30", "0"}));
        QTRY_VERIFY(!magnifier->frameGeometry().contains(onBox));
        QVERIFY(clickBox(box));
        QTRY_VERIFY(!XWindows::viewable(magnifier));
        QVERIFY(!box->isChecked());
        QVERIFY(closeCentre());
    }

    // The cursor's size and picture: the pointer over the page shows them
    // at once; a picture that does not load shows the default pen.
    void cursor_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("size");
        // A colour of the picture, for the big cursor.
        QTest::addColumn<QColor>("mark");
        const QColor pen0(Qt::black);
        QTest::newRow("size typed") << "type 80" << ":/res/mouse/pen0.png" << 80 << pen0;
        QTest::newRow("size slider") << "slider" << ":/res/mouse/pen0.png" << 35 << pen0;
        QTest::newRow("style") << "style 5" << ":/res/mouse/pen5.png" << 30 << QColor(0x43, 0xa0, 0x47);
        QTest::newRow("own picture") << "upload good.png" << "good.png" << 30 << QColor(200, 30, 30);
        // The big cursor's own pen is its green one.
        const QColor pen5(0x43, 0xa0, 0x47);
        QTest::newRow("picture that is none") << "upload broken.png" << ":/res/mouse/pen0.png" << 30 << pen5;
        QTest::newRow("own picture gone") << "upload gone.png" << ":/res/mouse/pen0.png" << 30 << pen5;
    }

    void cursor()
    {
        QFETCH(QString, how);
        QFETCH(QString, picture);
        QFETCH(int, size);
        QFETCH(QColor, mark);
        const QString folder = m_dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(folder));
        QImage own(40, 40, QImage::Format_ARGB32);
        own.fill(Qt::transparent);
        QPainter(&own).fillRect(0, 0, 20, 40, QColor(200, 30, 30));
        QVERIFY(own.save(folder + QStringLiteral("/good.png")));
        QVERIFY(own.save(folder + QStringLiteral("/gone.png")));
        QFile broken(folder + QStringLiteral("/broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture at all");
        broken.close();
        if (!picture.startsWith(QLatin1Char(':')))
            picture = folder + QLatin1Char('/') + picture;
        QVERIFY(pointerShows(kSpot, expectedPicture(QStringLiteral(":/res/mouse/pen0.png"), 30)));

        QVERIFY(openCentre());
        if (how.startsWith(QLatin1String("type"))) {
            QVERIFY(typeInto(control<QLineEdit>("mouseSize"), how.section(' ', 1)));
        } else if (how == QLatin1String("slider")) {
            auto *slider = control<QSlider>("horizontalSlider");
            QVERIFY(clickAt(onServer(slider, QPoint(slider->width() - 4, slider->height() / 2))));
            QTRY_COMPARE(slider->value(), size);
        } else if (how.startsWith(QLatin1String("style"))) {
            QVERIFY(chooseItem(control<QComboBox>("mouseType"), how.section(' ', 1).toInt()));
        } else {
            bool answered = false;
            answerFileDialog(folder + QLatin1Char('/') + how.section(' ', 1), &answered);
            QVERIFY(click(control<QPushButton>("uploadMousePic")));
            QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
            QTRY_VERIFY(!qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            if (how.contains(QLatin1String("gone"))) {
                // Taken away after it was chosen: the next start shows the
                // default pen.
                QTRY_COMPARE(w->settings().text(SettingKey::mouseType), folder + QStringLiteral("/gone.png"));
                QVERIFY(QFile::remove(folder + QStringLiteral("/gone.png")));
                QVERIFY(closeCentre());
                QVERIFY(w->saveSettings());
                w.reset();
                startWindow();
                QVERIFY(openCentre());
            }
        }
        // The preview in the centre, then the page's pointer once the
        // centre has gone (while it is open it holds the page).
        QTRY_COMPARE(w->settings().integer(SettingKey::mouseSize), size);
        const QImage expected = expectedPicture(picture, size);
        const QWidget *system = control<QWidget>("system");
        QVERIFY(pointerShows(onServer(system, QPoint(system->width() / 2, system->height() - 20)), expected));
        QVERIFY(closeCentre());
        QVERIFY(pointerShows(kSpot, expected));
        // The big cursor wears it too.
        w->pointerFeatures()->onIsGlobalMouse(true);
        customMouse *big = w->pointerFeatures()->bigCursor();
        QTRY_VERIFY(XWindows::viewable(big));
        QTRY_VERIFY(Screen::countOnScreen(big->frameGeometry(), mark, 24) > 10);
        w->pointerFeatures()->onIsGlobalMouse(false);
    }

    // Options of the page: the grid and its size on the screen, filled
    // shapes, the pen's alpha and the trail's time.
    void grid()
    {
        w->onBoardColor(QStringLiteral("#ffffff"));
        QVERIFY(openCentre());
        const QRect area(100, 100, 400, 30);
        QTRY_VERIFY(near(Screen::pixel(kSpot), Qt::white));
        QCOMPARE(gridColumns(area), QList<int>());
        QVERIFY(clickBox(control<QCheckBox>("isShowGride")));
        QTRY_VERIFY(gridColumns(area).size() >= 2);
        const auto spacing = [&area] {
            const QList<int> columns = gridColumns(area);
            QList<int> gaps;
            for (int i = 1; i < columns.size(); ++i)
                gaps << columns.at(i) - columns.at(i - 1);
            return gaps;
        };
        QTRY_COMPARE(spacing().value(0), w->currentScene()->gridSize());
        QVERIFY(chooseItem(control<QComboBox>("grideSize"), 3)); // "64"
        QTRY_COMPARE(spacing(), QList<int>({64, 64, 64, 64, 64}).mid(0, spacing().size()));
        QTRY_VERIFY(spacing().size() >= 5);
        QCOMPARE(w->currentScene()->gridSize(), 64);
        QVERIFY(clickBox(control<QCheckBox>("isShowGride")));
        QTRY_COMPARE(gridColumns(area), QList<int>());
        QVERIFY(closeCentre());
    }

    void filledShapes()
    {
        w->onBoardColor(QStringLiteral("#ffffff"));
        PenState pen = w->pen();
        pen.type = QStringLiteral("rectangle");
        w->setPen(pen);
        w->setPenType(pen.type);
        QVERIFY(openCentre());
        QVERIFY(!control<QCheckBox>("isSolid")->isChecked());
        QVERIFY(clickBox(control<QCheckBox>("isSolid")));
        QTRY_VERIFY(!w->pen().hollow);
        QVERIFY(closeCentre());
        QVERIFY(PageKit::strokeOn(w->currentScene(), {300, 500}, {500, 640}));
        // Inside, away from the selection's marks.
        QTRY_VERIFY2(near(Screen::pixel({350, 530}), Qt::red, 10), qPrintable(Screen::pixel({350, 530}).name()));

        QVERIFY(openCentre());
        QVERIFY(clickBox(control<QCheckBox>("isSolid")));
        QTRY_VERIFY(w->pen().hollow);
        QVERIFY(closeCentre());
        QVERIFY(PageKit::strokeOn(w->currentScene(), {600, 500}, {800, 640}));
        QTRY_VERIFY(near(Screen::pixel({650, 530}), Qt::white));
    }

    void penAlpha()
    {
        w->onBoardColor(QStringLiteral("#ffffff"));
        QVERIFY(openCentre());
        auto *alpha = control<QSpinBox>("mouseAphla");
        QCOMPARE(alpha->value(), 255);
        QVERIFY(click(alpha));
        QVERIFY(XDoTool::key("Down"));
        QTRY_COMPARE(w->pen().alpha, 180);
        QVERIFY(closeCentre());
        QVERIFY(PageKit::strokeOn(w->currentScene(), {300, 500}, {500, 500}));
        // Red at 180 of 255 over white, away from where the stroke's two
        // pieces meet.
        QTRY_VERIFY2(near(Screen::pixel({350, 500}), QColor(255, 75, 75), 8), qPrintable(Screen::pixel({350, 500}).name()));
    }

    void trailTime()
    {
        QVERIFY(openCentre());
        QVERIFY(chooseItem(control<QComboBox>("trackSaveTime"), 3)); // "1000"
        QTRY_COMPARE(w->settings().integer(SettingKey::trackSavetime), 1000);
        QCOMPARE(w->currentScene()->trackSaveTime(), 1000);
        QVERIFY(closeCentre());
    }

    // The menu: the one chosen is kept for the next start, the lock keeps
    // Alt+M from switching menus, the touch tool bar is asked for.
    void menuOptions()
    {
        QVERIFY(openCentre());
        QVERIFY(chooseItem(control<QComboBox>("defaultMenu"), 1));
        QTRY_COMPARE(w->settings().integer(SettingKey::currentMenuId), 1);
        // "一体机工具栏" shows a touch tool bar; chosen again, a fresh one
        // stands in its place. The menu type stays.
        QSignalSpy touchBar(w.get(), &Helper::resetToolAct);
        QVERIFY(chooseItem(control<QComboBox>("defaultMenu"), 3));
        QTRY_COMPARE(touchBar.count(), 1);
        QTRY_VERIFY(w->touchBar() && XWindows::viewable(w->touchBar()));
        QPointer<touchPanel> first = w->touchBar();
        const WId firstWindow = xid(first);
        QCOMPARE(w->settings().integer(SettingKey::currentMenuId), 1);
        QVERIFY(chooseItem(control<QComboBox>("defaultMenu"), 0));
        QTRY_COMPARE(w->settings().integer(SettingKey::currentMenuId), 0);
        QVERIFY(chooseItem(control<QComboBox>("defaultMenu"), 3));
        QTRY_COMPARE(touchBar.count(), 2);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(w->touchBar() && XWindows::viewable(w->touchBar()));
        QVERIFY(xid(w->touchBar()) != firstWindow);
        XWindowAttributes gone;
        QVERIFY(!XGetWindowAttributes(QX11Info::display(), Window(firstWindow), &gone)
                || gone.map_state != IsViewable);
        QCOMPARE(w->settings().integer(SettingKey::currentMenuId), 0);
        QVERIFY(chooseItem(control<QComboBox>("defaultMenu"), 0));

        QVERIFY(clickBox(control<QCheckBox>("lockMenu")));
        QTRY_VERIFY(w->settings().flag(SettingKey::isLockMenu));
        QVERIFY(closeCentre());
        // Locked, Alt+M switches nothing; a new page tells when the keys
        // before it were handled.
        const int pages = w->pages().size();
        QVERIFY(XDoTool::exec({"key", "alt+m", "alt+n"}));
        QTRY_COMPARE(w->pages().size(), pages + 1);
        QCOMPARE(w->settings().integer(SettingKey::currentMenuId), 0);
        QVERIFY(openCentre());
        QVERIFY(clickBox(control<QCheckBox>("lockMenu")));
        QTRY_VERIFY(!w->settings().flag(SettingKey::isLockMenu));
        QVERIFY(closeCentre());
        QVERIFY(XDoTool::key("alt+m"));
        QTRY_COMPARE(w->settings().integer(SettingKey::currentMenuId), 1);
    }

    // Alt+L while the centre is open shows in its box; once it is closed
    // and gone, nothing reaches it any more.
    void lockFollowsAltL()
    {
        QVERIFY(openCentre());
        QPointer<Setting> dialog = centre();
        auto *lock = control<QCheckBox>("lockMenu");
        QVERIFY(!lock->isChecked());
        QVERIFY(w->settings().setValue(SettingKey::isLockMenu, true));
        emit w->updateSetting();
        QVERIFY(lock->isChecked());
        QVERIFY(closeCentre());
        QVERIFY(dialog.isNull());
        QVERIFY(w->settings().setValue(SettingKey::isLockMenu, false));
        emit w->updateSetting();
        QVERIFY(!w->settings().flag(SettingKey::isLockMenu));
        QVERIFY(openCentre());
        QVERIFY(!control<QCheckBox>("lockMenu")->isChecked());
        QVERIFY(closeCentre());
    }

    // The tray box takes the menu off the screen and switches to mouse
    // mode; without a tray host the corner's stand-in shows. Cleared, all
    // comes back.
    void trayBox()
    {
        QVERIFY(openCentre());
        auto *tray = control<QCheckBox>("isTrayIconShow");
        QVERIFY(clickBox(tray));
        QTRY_VERIFY(!XWindows::viewable(w->xMenu()));
        QVERIFY(w->trayIcon()->isShown());
        QVERIFY(!w->isDrawing());
        QTRY_VERIFY(w->trayIcon()->fallback() && XWindows::viewable(w->trayIcon()->fallback()));
        QVERIFY(XWindows::viewable(centre()));
        QVERIFY(clickBox(tray));
        QTRY_VERIFY(XWindows::viewable(w->xMenu()));
        QVERIFY(!w->trayIcon()->isShown());
        QVERIFY(w->isDrawing());
        QTRY_VERIFY(!XWindows::viewable(w->trayIcon()->fallback()));
        QVERIFY(closeCentre());
    }

    // With the AI-exam box on, a text copied anywhere is asked in the AI
    // window.
    void aiExam()
    {
        QVERIFY(openCentre());
        QVERIFY(clickBox(control<QCheckBox>("isAiExam")));
        QTRY_VERIFY(w->clipboardWatch()->isAiExam());
        QVERIFY(closeCentre());
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i"});
        QVERIFY(xclip.waitForStarted());
        xclip.write("光合作用需要哪些条件？");
        xclip.closeWriteChannel();
        QVERIFY(xclip.waitForFinished(10000));
        LumoLumoAI *ai = w->aiQuestions()->window();
        QTRY_VERIFY(XWindows::viewable(ai));
        QTRY_VERIFY([ai] {
            for (const QTextEdit *edit : ai->findChildren<QTextEdit *>()) {
                if (edit->toPlainText().contains(QStringLiteral("光合作用需要哪些条件？")))
                    return true;
            }
            for (const QLineEdit *edit : ai->findChildren<QLineEdit *>()) {
                if (edit->text().contains(QStringLiteral("光合作用需要哪些条件？")))
                    return true;
            }
            return false;
        }());
    }

    // The tool box's entries close the centre and open what they name.
    void toolBox_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("随机点名") << "kvdmBtn";
        QTest::newRow("AI助手") << "aiHelper";
        QTest::newRow("取色器") << "pickColor";
    }

    void toolBox()
    {
        QFETCH(QString, button);
        QVERIFY(openCentre("kvxBtn"));
        QCOMPARE(control<QTabWidget>("tabWidget")->currentIndex(), 3);
        QPointer<Setting> dialog = centre();
        // No screenshot program lies here: the picker's box says so.
        const bool boxed = button == QLatin1String("pickColor");
        const BoxAnswer answer(boxed ? QStringLiteral("错误提示：") : QString(), QStringLiteral("OK"));
        QVERIFY(clickUntil(control<QPushButton>(qPrintable(button)), [this] { return !w->settingCentre(); }));
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!w->settingCentre());
        QTRY_COMPARE(answer.clicked(), boxed);
        if (button == QLatin1String("kvdmBtn")) {
            QTRY_COMPARE(ProcessTools::findProcesses(QStringLiteral("kvdm")).size(), 1);
            QVERIFY(!w->isDrawing());
        } else if (button == QLatin1String("aiHelper")) {
            // Up in its frame with the keyboard: the window manager is done
            // with it before the page asks for the keyboard back.
            LumoLumoAI *ai = w->aiQuestions()->window();
            QTRY_VERIFY(XWindows::viewable(ai) && ai->isActiveWindow()
                        && (!WindowManager::isWindowManager(TestVariant::name()) || XWindows::managed(xid(ai))));
        }
        // The gear opens the first page again.
        w->doAction(QStringLiteral("penBtn"));
        QVERIFY(openCentre());
        QCOMPARE(control<QTabWidget>("tabWidget")->currentIndex(), 0);
        QVERIFY(closeCentre());
    }

    // A hot key edited on its page is stored at once and acts from the next
    // start, as the page's red note says; until then the old key acts.
    void hotKeyAtNextStart()
    {
        QVERIFY(openCentre("settingBtn", 2));
        QVERIFY(centre()->findChild<QLabel *>(QStringLiteral("label_30"))->isVisible());
        QVERIFY(typeInto(control<QLineEdit>("altQLine"), QStringLiteral("Ctrl+Q")));
        QTRY_COMPARE(storedHotKey(QStringLiteral("altQ")), QStringLiteral("Ctrl+Q"));
        QVERIFY(closeCentre());

        // Whether the keys open the exit box. A new page after them tells,
        // once it comes, that they were handled without a box (the page key
        // is not taken while a box is open).
        const auto exitBoxFrom = [this](const QString &keys) {
            const BoxAnswer answer(QStringLiteral("退出lumo课堂助手"), QStringLiteral("不退出"));
            const int pages = w->pages().size();
            if (!XDoTool::exec({"key", keys, "alt+n"}))
                return false;
            return QTest::qWaitFor([&] { return answer.clicked() || w->pages().size() > pages; }, 15000)
                && answer.clicked();
        };
        QVERIFY(!exitBoxFrom(QStringLiteral("ctrl+q")));
        QVERIFY(exitBoxFrom(QStringLiteral("alt+q")));

        w.reset();
        startWindow();
        QVERIFY(exitBoxFrom(QStringLiteral("ctrl+q")));
        QVERIFY(!exitBoxFrom(QStringLiteral("alt+q")));

        // The program itself, started as the desktop starts it, reads the
        // stored key too, once this process has let go of its keys.
        w.reset();
        XSync(QX11Info::display(), False);
        const auto shownWindow = [](const QString &title) {
            return !BoxKit::run(QStringLiteral("xdotool"),
                                {"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')})
                        .isEmpty();
        };
        QProcess helper;
        helper.start(QStringLiteral(LUMO_BINARY_DIR "/helper/helper"), QStringList());
        QVERIFY(helper.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(shownWindow(QStringLiteral("XMenu")), 20000);
        // Pressed until the box shows: the program takes its keys as it
        // settles into drawing, and a key while its box is open does nothing.
        QTRY_VERIFY_WITH_TIMEOUT(XDoTool::key("ctrl+q") && shownWindow(QStringLiteral("退出lumo课堂助手")), 20000);
        helper.terminate();
        QVERIFY(helper.waitForFinished(15000));
        QCOMPARE(helper.exitCode(), 0);
    }

    // Opened and closed many times, by Escape and by its close button: each
    // dialog goes once its own handling has returned.
    void openedAndClosedManyTimes()
    {
        for (int round = 0; round < 12; ++round) {
            w->doAction(round % 3 == 0 ? QStringLiteral("kvxBtn") : QStringLiteral("settingBtn"));
            QTRY_VERIFY(centre() && XWindows::viewable(centre()));
            QPointer<Setting> dialog = centre();
            // A second opening while it is up makes no second one.
            w->doAction(QStringLiteral("settingBtn"));
            QCOMPARE(centre(), dialog.data());
            if (round % 2 == 0) {
                QTRY_VERIFY(dialog->isActiveWindow());
                QVERIFY(XDoTool::key("Escape"));
            } else {
                QVERIFY(dialog->close());
            }
            QTRY_VERIFY(dialog.isNull());
            QVERIFY(!w->settingCentre());
            emit w->updateSetting();
        }
    }
};

int main(int argc, char **argv)
{
    // Started from its desktop entry, the program only says so.
    const QByteArray marker = qgetenv("LUMO_LAUNCH_MARKER");
    if (!marker.isEmpty()) {
        QCoreApplication app(argc, argv);
        QFile file(QString::fromLocal8Bit(marker));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QCoreApplication::applicationFilePath().toUtf8());
        return 0;
    }
    QCoreApplication::setApplicationName(QStringLiteral("lumo课堂助手"));
    QCoreApplication::setApplicationVersion(QStringLiteral("v6.0"));
    return BoxKit::runUnderVariant<TestSettingCentre>(argc, argv);
}

#include "tst_settingcentre.moc"
