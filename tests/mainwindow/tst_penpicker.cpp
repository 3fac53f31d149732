// The pen-type picker of the real window, opened from the horizontal bar
// and from the vertical column, used with real clicks and keys: its
// swatches show their true colours on the screen, its size box is typed
// in, and a picture chosen in it (a file from its file dialog, a resource,
// a stamp) shows on the page. Built twice: for the bare X server and for a
// display that openbox manages.
#include <QtTest>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "BoxKit.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "HelperSettings.h"
#include "MainMenus.h"
#include "MenuKit.h"
#include "PageKit.h"
#include "TestVariant.h"
#include "XMenu.h"
#include "YMenu.h"
#include "myPenType.h"
#include "ScreenPixels.h"
#include "XDoTool.h"

#include <memory>

using namespace MenuKit;
using PageKit::shapeCount;

namespace {

// What the page shows of a picture placed on a white board: its pixels
// over white.
QImage overWhite(const QImage &picture)
{
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.drawImage(0, 0, picture);
    return shown;
}

// The inside of an area, clear of a frame drawn around a selected picture.
QRect inside(const QRect &area, int margin)
{
    return area.adjusted(margin, margin, -margin, -margin);
}

} // namespace

class PenPickerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Helper> w;
    QTemporaryDir m_dir;

    DrawScene *page() const { return w->currentScene(); }

    QWidget *menu(int type) const
    {
        return type == 0 ? static_cast<QWidget *>(w->menus()->xMenu()) : w->menus()->yMenu();
    }

    myPenType *picker(int type) const
    {
        return type == 0 ? w->menus()->xMenu()->penTypePicker() : w->menus()->yMenu()->penTypePicker();
    }

    void start(int type)
    {
        QVERIFY(XDoTool::moveTo(QPoint(500, 300)));
        HelperSettings settings;
        settings.load();
        settings.setValue(SettingKey::currentMenuId, type);
        QVERIFY(settings.save());
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(mapped(menu(type)));
        w->actions()->run(QStringLiteral("whiteBoard"));
    }

    // The pen button clicked: the picker on the screen above the page.
    myPenType *openPicker(int type)
    {
        auto *pen = menu(type)->findChild<QPushButton *>(QStringLiteral("penBtn"));
        if (!clickShown(pen) || !QTest::qWaitFor([&] { return picker(type) && mapped(picker(type)); }, 10000))
            return nullptr;
        if (!QTest::qWaitFor([&] { return above(picker(type), w.get()); }, 10000))
            return nullptr;
        return picker(type);
    }

    // The screen shows `picture` at its place on the page: centred, 20
    // pixels above the middle, as the page places a picture.
    bool pictureShown(const QImage &picture)
    {
        const QSize screen = w->size();
        const QRect area(QPoint((screen.width() - picture.width()) / 2,
                                (screen.height() - picture.height()) / 2 - 20),
                         picture.size());
        const QRect compared = inside(QRect(QPoint(), picture.size()), 6);
        const QImage expected = overWhite(picture).copy(compared);
        return QTest::qWaitFor([&] {
            return Screen::differing(grab(compared.translated(area.topLeft())), expected, 24) == 0;
        }, 10000);
    }

    // Once the file dialog is up (checked from within its own event loop),
    // types the path into its name field when that has the keyboard, and
    // presses Return; a dialog left open is closed.
    void answerFileDialog(const QString &path, bool *typed)
    {
        auto *poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, path, typed] {
            QPointer<QFileDialog> dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            *typed = name && QTest::qWaitFor([&] { return dialog && name->hasFocus(); }, 15000)
                && XDoTool::type(path, 10)
                && QTest::qWaitFor([&] { return dialog && name->text() == path; }, 10000) && keys({"Return"})
                && QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 10000);
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        poll->start(20);
    }

    QString solidPicture(const QColor &colour)
    {
        QImage image(90, 70, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(QStringLiteral("solid %1.png").arg(colour.name().mid(1)));
        return image.save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void cleanup()
    {
        w.reset();
    }

    void swatchesShowTheirColours_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("horizontal bar") << 0;
        QTest::newRow("vertical column") << 1;
    }

    // Each palette button shows its colour as it is, whichever menu opened
    // the picker.
    void swatchesShowTheirColours()
    {
        QFETCH(int, type);
        start(type);
        myPenType *shown = openPicker(type);
        QVERIFY(shown);
        const QList<QPair<const char *, QColor>> swatches = {
            {"redBtn", QColor(255, 0, 0)},     {"blueBtn", QColor(0, 0, 255)},
            {"greenBtn", QColor(0, 85, 0)},    {"yellowBtn", QColor(255, 255, 0)},
            {"color5", QColor(170, 0, 255)},   {"blackBtn", QColor(0, 0, 0)},
            {"whiteBtn", QColor(255, 255, 255)},
        };
        for (const auto &swatch : swatches) {
            const auto *button = shown->findChild<QPushButton *>(QLatin1String(swatch.first));
            QVERIFY(button);
            QColor seen;
            QVERIFY2(QTest::qWaitFor([&] { return near(seen = pixel(centreOf(button)), swatch.second, 3); }, 10000),
                     qPrintable(QStringLiteral("%1 shows %2").arg(QLatin1String(swatch.first), seen.name())));
        }
    }

    void sizeBoxTakesTheKeyboard_data()
    {
        swatchesShowTheirColours_data();
    }

    // A click in the size box, then keys: the box shows them and the pen
    // has that size.
    void sizeBoxTakesTheKeyboard()
    {
        QFETCH(int, type);
        start(type);
        myPenType *shown = openPicker(type);
        QVERIFY(shown);
        auto *box = shown->findChild<QLineEdit *>(QStringLiteral("myPenSize"));
        QVERIFY(clickAt(centreOf(box)));
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(keys({"End", "BackSpace", "BackSpace", "BackSpace", "1", "2"}));
        QTRY_COMPARE(box->text(), QStringLiteral("12"));
        QTRY_COMPARE(w->pen().size, 12);
    }

    void pictureFromTheFileDialog_data()
    {
        swatchesShowTheirColours_data();
    }

    // "导入图片", a file typed into its dialog: the picture shows on the page.
    void pictureFromTheFileDialog()
    {
        QFETCH(int, type);
        const QString path = solidPicture(QColor(20, 160, 90));
        QVERIFY(!path.isEmpty());
        start(type);
        myPenType *shown = openPicker(type);
        QVERIFY(shown);
        const int before = shapeCount(page());
        // The dialog runs its own event loop inside the click: it is
        // answered from there, with the path typed through the keyboard
        // focus, which the dialog must hold.
        bool typed = false;
        answerFileDialog(path, &typed);
        QVERIFY(clickAt(centreOf(shown->findChild<QPushButton *>(QStringLiteral("loadImageBtn")))));
        QTRY_VERIFY_WITH_TIMEOUT(typed, 60000);
        QTRY_COMPARE(shapeCount(page()), before + 1);
        QVERIFY(pictureShown(QImage(path)));
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("picture");
        QTest::newRow("absolute path") << QString() << QString();
        QTest::newRow("resource") << ":/res/loadImage/like.png" << ":/res/loadImage/like.png";
        QTest::newRow("stamp") << "smileBtn" << ":/res/loadImage/smile.png";
    }

    // A picture path or a stamp name the picker sends as a pen type shows
    // its picture on the page at once.
    void pictureNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, picture);
        if (name.isEmpty())
            name = picture = solidPicture(QColor(200, 40, 120));
        start(0);
        const int before = shapeCount(page());
        emit w->menus()->xMenu()->sendPenType(name);
        QTRY_COMPARE(shapeCount(page()), before + 1);
        QVERIFY(pictureShown(QImage(picture)));
    }
};

int main(int argc, char **argv)
{
    return BoxKit::runTest<PenPickerTest>(argc, argv, TestVariant::is("openbox"));
}

#include "tst_penpicker.moc"
