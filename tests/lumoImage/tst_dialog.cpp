/*
 * Drives the image-batch window through its widgets the way a user would, and checks what it
 * lists, writes and shows. init() builds and shows a fresh Dialog for each test function and data
 * row, and cleanup() deletes it. The sample images in the temporary folder are made once in
 * initTestCase() and shared by every function. Widgets are found by object name through child().
 * Each file, input or message dialog is answered by a ModalHandler created before the click that
 * opens it. Runs that write files wait for the batchFinished signal before the output is checked.
 */
#include "Dialog.h"
#include "DialogForm.h"
#include "SmallTmpfs.h"
#include "TestSupport.h"
#include "myTableWidget.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TestSupport;

// Receives the URLs the window hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to open(), in order, so a test can count and inspect them.
    QList<QUrl> urls;
public slots:
    // Registered by slot name with QDesktopServices::setUrlHandler, so the name and the QUrl
    // parameter must stay as they are.
    void open(const QUrl &url) { urls << url; }
};

class TestDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formBoxesHoldTheirItems();
    void addFilesFillsTheTable();
    void cancelledAddChangesNothing();
    void doubleClickAsksForImages();
    void clickPreviews_data();
    void clickPreviews();
    void addFolderScansTheTree();
    void customSize_data();
    void customSize();
    void unusableSavePathIsRefused_data();
    void unusableSavePathIsRefused();
    void customSavePath();
    void clearEmptiesEverything();
    void singleImageRun_data();
    void singleImageRun();
    void fullDiskShowsTheReason();
    void outputFolderOpensInFileManager_data();
    void outputFolderOpensInFileManager();
    void closingTheWindowEndsTheProgram();

private:
    // Looks a widget up by its object name anywhere below the dialog; the Q_ASSERT stops a debug
    // run at once when a renamed widget no longer matches.
    template<typename T> T *child(const char *name) const
    {
        T *w = m_dialog->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    // Clicks at the button's centre, so the button must be visible and enabled for its slot to
    // run.
    void clickButton(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Opens the add-files dialog and answers it with the given folder and quoted file names, as in
    // "\"a.png\" \"b.jpg\"".
    void addFiles(const QString &folder, const QString &typed);
    // Texts of one table column, top to bottom.
    QStringList column(int c) const;

    // Removed with everything in it when the test object is destroyed, after the last test.
    QTemporaryDir m_dir;
    QString m_images; // a folder whose name holds a dot
    // Null between cleanup() and the next init().
    Dialog *m_dialog = nullptr;
};

// Builds the shared samples: two real photos, a fake PNG and a file later swapped for a FIFO.
void TestDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The dot in "x.y" lets tests check that a folder name is not cut at its dot.
    m_images = m_dir.filePath("x.y");
    QVERIFY(QDir().mkpath(m_images));
    // The single runs each make a folder of their own in here.
    QVERIFY(QDir().mkpath(m_dir.filePath("single")));
    QVERIFY(photo(900, 600).save(m_images + "/wide.png"));
    QVERIFY(photo(299, 500).save(m_images + "/narrow.jpg"));
    // 1234567 bytes of 'x' make a file with a known size that is no image; its size shows up later
    // as 1205.63 kB.
    QVERIFY(writeBytes(m_images + "/junk.png", QByteArray(1234567, 'x')));
    // Starts as a valid PNG; clickPreviews swaps it for a FIFO only in its FIFO row and then
    // restores it.
    QVERIFY(photo(20, 20).save(m_images + "/pipe.png"));
    // Stored 900 × 600, shown turned a quarter: 600 × 900.
    QVERIFY(writeBytes(m_images + "/turned.jpg", jpegWithOrientation(photo(900, 600), 6)));
}

void TestDialog::init()
{
    // A new window per test, so combo choices, paths and table rows never carry over between
    // tests.
    m_dialog = new Dialog;
    m_dialog->show();
    // Clicks and key presses only arrive reliably once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
}

void TestDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
}

void TestDialog::addFiles(const QString &folder, const QString &typed)
{
    // The handler is set up before the click because the file dialog is modal and would block the
    // click until it was answered.
    ModalHandler handler([&](QWidget *modal) { typeIntoFileDialog(modal, folder, typed); });
    clickButton("addImageBtn");
    QVERIFY(handler.handled());
}

QStringList TestDialog::column(int c) const
{
    QStringList cells;
    auto *table = child<QTableWidget>("tableWidget");
    for (int r = 0; r < table->rowCount(); ++r)
        cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return cells;
}

// The boxes of row three hold their items in order, and each format item
// picked with the keyboard sets the run's format.
void TestDialog::formBoxesHoldTheirItems()
{
    // Collects every item text of the named combo box, in order.
    const auto items = [this](const char *name) {
        QStringList out;
        auto *box = child<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    QCOMPARE(items("toImageType"), QStringList({"JPG", "PNG", "GIF", "ICO", "BMP", "TIF"}));
    QCOMPARE(items("scaleNum"), QStringList({"自定义", "200%", "150%", "125%", "100%", "90%", "75%", "50%", "25%"}));
    QCOMPARE(items("imageDPI"), QStringList({"1000", "600", "400", "300", "150", "120", "96", "72"}));
    // Index 4 of scaleNum is "100%" and index 3 of imageDPI is "300", the defaults.
    QCOMPARE(child<QComboBox>("scaleNum")->currentIndex(), 4);
    QCOMPARE(child<QComboBox>("imageDPI")->currentIndex(), 3);

    auto *type = child<QComboBox>("toImageType");
    QCOMPARE(type->currentIndex(), 0);
    // The entry before any key press is the type of item 0, JPG.
    QStringList picked{m_dialog->currentImageType()};
    type->setFocus();
    // Each Down press moves one item on, and the type is read after each press; five presses cover
    // all six items.
    for (int i = 1; i < type->count(); ++i) {
        QTest::keyClick(type, Qt::Key_Down);
        picked << m_dialog->currentImageType();
    }
    // The lower-case extensions match the items one for one.
    QCOMPARE(picked, QStringList({"jpg", "png", "gif", "ico", "bmp", "tif"}));
}

void TestDialog::addFilesFillsTheTable()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("lumo图片助手"));
    QVERIFY(!m_dialog->windowIcon().isNull());
    QVERIFY(!child<QPushButton>("addImageBtn")->icon().isNull());
    // Two quoted names typed into the file dialog add two rows, in the order they were typed.
    addFiles(m_images, "\"wide.png\" \"junk.png\"");
    QCOMPARE(m_dialog->images(), QStringList({m_images + "/wide.png", m_images + "/junk.png"}));
    QCOMPARE(child<QLabel>("imageCountView")->text(), QStringLiteral("处理图片数量：2"));
    QCOMPARE(column(0), QStringList({"wide.png", "junk.png"}));
    QCOMPARE(column(1).at(0), QDate::currentDate().toString("yyyy-MM-dd"));
    // The size column gives bytes over 1024 with two decimals: 1234567 / 1024 = 1205.6318, shown
    // as "1205.63 kB".
    QCOMPARE(column(2).at(1), QStringLiteral("1205.63 kB"));
    // The location column holds the full path of each file.
    QCOMPARE(column(3), m_dialog->images());
    auto *table = child<QTableWidget>("tableWidget");
    QCOMPARE(table->columnWidth(0), 180);
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("位置"));
    // The dot in the folder's name does not shorten it.
    QCOMPARE(child<QLineEdit>("savePath")->text(), m_images + "/lumoImage/");
}

// Cancelling either add dialog must keep the list, the table and the count as they were.
void TestDialog::cancelledAddChangesNothing()
{
    addFiles(m_images, "\"wide.png\"");
    for (const char *button : {"addImageBtn", "addImageDirBtn"}) {
        // A new handler for each button, since each one answers only the dialog opened by its own
        // click.
        ModalHandler handler(rejectDialog);
        clickButton(button);
        QVERIFY(handler.handled());
        QCOMPARE(m_dialog->images(), QStringList{m_images + "/wide.png"});
        QCOMPARE(column(0), QStringList{"wide.png"});
        QCOMPARE(child<QLabel>("imageCountView")->text(), QStringLiteral("处理图片数量：1"));
    }
}

// A double-click on a cell opens the add-files dialog, not an in-place editor; the new pick
// replaces the old list.
void TestDialog::doubleClickAsksForImages()
{
    addFiles(m_images, "\"wide.png\"");
    auto *table = child<QTableWidget>("tableWidget");
    const QRect cell = table->visualItemRect(table->item(0, 0));
    ModalHandler handler([&](QWidget *modal) { typeIntoFileDialog(modal, m_images, "\"narrow.jpg\""); });
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // QTRY because the double-click may open the dialog only once the event loop runs.
    QTRY_VERIFY(handler.handled());
    QCOMPARE(m_dialog->images(), QStringList{m_images + "/narrow.jpg"});
    // No line editor may be left over the cell.
    QVERIFY(!table->viewport()->findChild<QLineEdit *>());
}

// Rows follow the order the files are added in clickPreviews: wide, narrow, pipe, turned.
void TestDialog::clickPreviews_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    // 900 × 600 at a third is 300 × 200, while narrow's 299 × 500 stays as it is.
    QTest::newRow("wide is shown at a third") << 0 << QSize(300, 200) << "wide.png";
    QTest::newRow("narrow is shown as it is") << 1 << QSize(299, 500) << "narrow.jpg";
    // Made a FIFO once listed: read as it is, it would hang the window for good.
    QTest::newRow("a FIFO shows nothing, at once") << 2 << QSize(0, 0) << "pipe.png";
    // Stored 900 × 600 with orientation 6, shown turned as 600 × 900; at a third that is 200 ×
    // 300.
    QTest::newRow("a phone's turned photo stands as it was held") << 3 << QSize(200, 300) << "turned.jpg";
}

void TestDialog::clickPreviews()
{
    QFETCH(int, row);
    QFETCH(QSize, size);
    QFETCH(QString, title);
    // All four files are added while pipe.png is still a valid PNG; the FIFO takes its place only
    // afterwards.
    addFiles(m_images, "\"wide.png\" \"narrow.jpg\" \"pipe.png\" \"turned.jpg\"");
    QCOMPARE(m_dialog->images().size(), 4);
    const QString pipe = m_images + "/pipe.png";
    // Runs on every exit, including failures, so later rows and tests find pipe.png as a 20 × 20
    // PNG again.
    const auto restore = qScopeGuard([&] { QFile::remove(pipe) && photo(20, 20).save(pipe); });
    if (size.isEmpty()) {
        QVERIFY(QFile::remove(pipe));
        // The mkfifo mode 0600 gives the owner read and write; a return value of 0 means the FIFO
        // was made.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    auto *table = child<QTableWidget>("tableWidget");
    // Clicks the size column of the chosen row, which makes that row current and opens its
    // preview.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 2)).center());
    QLabel *preview = m_dialog->preview();
    QCOMPARE(table->currentRow(), row);
    QCOMPARE(preview->windowTitle(), title);
    QCOMPARE(preview->pixmap()->size(), size);
    // The FIFO row ends here: with an empty picture there is nothing to show or hide.
    if (size.isEmpty())
        return; // an empty window is not shown at all
    QTRY_VERIFY(preview->isVisible());
    // The preview must close again by itself within five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isVisible(), 5000);
}

void TestDialog::addFolderScansTheTree()
{
    const QString root = m_dir.filePath("tree");
    QVERIFY(QDir().mkpath(root + "/sub/deeper"));
    // Files under a hidden folder are not listed, though a hidden file at the top is.
    QVERIFY(QDir().mkpath(root + "/.hidden"));
    for (const char *name : {"b.jpg", "A.JPG", "c.TIFF", "d.jpeg", "notes.txt", ".dot.png",
                                "sub/e.png", "sub/deeper/f.gif", ".hidden/g.png"})
        QVERIFY(writeBytes(root + "/" + QLatin1String(name), "x"));
    // A link back to the top must not make the scan endless.
    QVERIFY(QFile::link(root, root + "/sub/loop"));
    // A link to a file is left out, so b.jpg is listed only once.
    QVERIFY(QFile::link(root + "/b.jpg", root + "/link.jpg"));

    // The folder dialog is given the folder's full path as the typed text and no starting folder.
    ModalHandler handler([&](QWidget *modal) { typeIntoFileDialog(modal, QString(), root); });
    clickButton("addImageDirBtn");
    QVERIFY(handler.handled());
    // The list is case-blind by name, with a folder's files before its subfolders. Names that are
    // not images, such as notes.txt, are skipped.
    const QStringList expected{root + "/.dot.png", root + "/A.JPG", root + "/b.jpg", root + "/c.TIFF",
                               root + "/d.jpeg", root + "/sub/e.png", root + "/sub/deeper/f.gif"};
    QCOMPARE(m_dialog->images(), expected);
    // The save path becomes an output folder inside the scanned folder.
    QCOMPARE(child<QLineEdit>("savePath")->text(), root + "/lumoImage/");
    QCOMPARE(child<QLabel>("imageCountView")->text(), QStringLiteral("处理图片数量：7"));
}

void TestDialog::customSize_data()
{
    QTest::addColumn<QString>("typed");
    // An invalid QSize means the entry is refused and the scale stays at 100%.
    QTest::addColumn<QSize>("size");      // invalid: refused
    QTest::newRow("valid") << "200*100" << QSize(200, 100);
    QTest::newRow("no star") << "200" << QSize();
    // 20000 is taken as over the width limit; the "200" row fails because it has no star.
    QTest::newRow("too large") << "20000*10" << QSize();
    // An empty entry here means the input dialog is cancelled, not that an empty text is typed.
    QTest::newRow("cancelled") << "" << QSize();
}

void TestDialog::customSize()
{
    QFETCH(QString, typed);
    QFETCH(QSize, size);
    auto *scale = child<QComboBox>("scaleNum");
    QString message;
    bool sawMessage = false;
    // Checks the input dialog's title, label and button texts, then types the entry and presses
    // Return, or cancels it.
    ModalHandler input([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("自定义大小"));
        QCOMPARE(dialog->labelText(), QStringLiteral("请输入图片宽和高：(如 200*100)"));
        QCOMPARE(dialog->okButtonText(), QStringLiteral("确定"));
        QCOMPARE(dialog->cancelButtonText(), QStringLiteral("取消"));
        if (typed.isEmpty()) {
            rejectDialog(modal);
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }, "QInputDialog");
    std::unique_ptr<ModalHandler> box;
    // A message box is expected only when bad text was typed, never on a cancel, so no handler
    // waits for one otherwise.
    if (!size.isValid() && !typed.isEmpty())
        box = std::make_unique<ModalHandler>([&](QWidget *modal) {
            sawMessage = true;
            acceptMessageBox(modal, &message);
        }, "QMessageBox");
    scale->setFocus();
    // Home jumps to item 0, the custom entry, which opens the input dialog.
    QTest::keyClick(scale, Qt::Key_Home);
    QVERIFY(input.handled());
    QCOMPARE(m_dialog->currentCustomSize(), size);
    if (size.isValid()) {
        // A valid size keeps the custom entry selected.
        QCOMPARE(scale->currentIndex(), 0);
        // A percentage chosen afterwards replaces the custom size.
        QTest::keyClick(scale, Qt::Key_End);
        // End goes to the last item, "25%", and Up moves one back to "50%".
        QTest::keyClick(scale, Qt::Key_Up);
        QCOMPARE(scale->currentText(), QStringLiteral("50%"));
        QCOMPARE(m_dialog->currentCustomSize(), QSize());
        QCOMPARE(m_dialog->currentScaleRatio(), 0.5);
    } else {
        // A refused or cancelled entry moves the box back to the default "100%", with ratio 1.0.
        QCOMPARE(scale->currentText(), QStringLiteral("100%"));
        QCOMPARE(m_dialog->currentScaleRatio(), 1.0);
        QCOMPARE(sawMessage, !typed.isEmpty());
        if (sawMessage)
            QVERIFY(message.startsWith(QStringLiteral("请按要求输入数据！如 200*100")));
    }
}

// Each row leaves the save path unusable. The run must be stopped with a message before any batch
// starts.
void TestDialog::unusableSavePathIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message"); // the start of the message
    QTest::newRow("empty box") << "" << QStringLiteral("请先填写保存路径！");
    // wide.png is a file, so no folder can be made below it.
    QTest::newRow("below a file") << "wide.png/out" << QStringLiteral("无法创建保存路径：");
    // One level is made, not its missing parents.
    QTest::newRow("parent missing") << "missing/out" << QStringLiteral("无法创建保存路径：");
}

void TestDialog::unusableSavePathIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    addFiles(m_images, "\"wide.png\"");
    auto *path = child<QLineEdit>("savePath");
    // Select-all plus Delete empties the box the way a user would; for a non-empty row the new
    // path is then typed in.
    path->setFocus();
    path->selectAll();
    QTest::keyClick(path, Qt::Key_Delete);
    if (!folder.isEmpty())
        QTest::keyClicks(path, m_images + "/" + folder);
    QSignalSpy finished(m_dialog, &Dialog::batchFinished);
    QString shown;
    ModalHandler box([&](QWidget *modal) { acceptMessageBox(modal, &shown); });
    clickButton("doStart");
    QVERIFY(box.handled());
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    // No batchFinished means the run never started.
    QCOMPARE(finished.count(), 0);
    // The open-folder button stays off, since nothing was written.
    QVERIFY(!child<QPushButton>("showImageDirBtn")->isEnabled());
    // Shows that "missing" was not made as a side effect of the "parent missing" row.
    QVERIFY(!QFileInfo::exists(m_images + "/missing"));
}

void TestDialog::customSavePath()
{
    auto *path = child<QLineEdit>("savePath");
    // The chosen folder replaces the path exactly, with no output subfolder added.
    ModalHandler chosen([&](QWidget *modal) { typeIntoFileDialog(modal, QString(), m_images); });
    clickButton("customSavePath");
    QVERIFY(chosen.handled());
    QCOMPARE(path->text(), m_images);
    ModalHandler cancelled(rejectDialog);
    clickButton("customSavePath");
    QVERIFY(cancelled.handled());
    // Cancelling the folder dialog sets the home folder; it does not keep the previous choice.
    QCOMPARE(path->text(), QDir::homePath());
}

// Clear must also reset the renaming and restore the table's empty layout.
void TestDialog::clearEmptiesEverything()
{
    addFiles(m_images, "\"wide.png\" \"narrow.jpg\"");
    // Ticking the box shows the prefix field, which must be visible before text is typed into it.
    QTest::mouseClick(child<QCheckBox>("isReName"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>("reNameText")->isVisible());
    QTest::keyClicks(child<QLineEdit>("reNameText"), "lumo");
    clickButton("doClear");
    auto *table = child<QTableWidget>("tableWidget");
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 4);
    // Column 0 goes back to 130, while a filled table uses 180, as addFilesFillsTheTable checks.
    QCOMPARE(table->columnWidth(0), 130);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("名称"));
    QCOMPARE(m_dialog->images(), QStringList());
    QCOMPARE(child<QLabel>("imageCountView")->text(), QStringLiteral("处理图片数量：0"));
    QCOMPARE(child<QLineEdit>("savePath")->text(), QString());
    QVERIFY(!child<QCheckBox>("isReName")->isChecked());
    QVERIFY(!child<QLineEdit>("reNameText")->isVisible());
    QCOMPARE(child<QLineEdit>("reNameText")->text(), QString());
}

// dpiIndex counts into the DPI box: 0 is 1000, 2 is 400, 3 is 300 and 6 is 96. name is the base
// name expected on disk.
void TestDialog::singleImageRun_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("dpiIndex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dotsPerMeter");
    // 300 dpi is about 11811 dots per metre, since an inch is 0.0254 m.
    QTest::newRow("rename off, 300 dpi") << false << "" << 3 << "narrow" << 11811;
    // Renaming with an empty prefix keeps the original base name.
    QTest::newRow("rename on, empty prefix, 96 dpi") << true << "" << 6 << "narrow" << 3779;
    QTest::newRow("rename on, prefix, 400 dpi") << true << "abc" << 2 << "abc" << 15747;
    QTest::newRow("prefix left when renaming is off, 1000 dpi") << false << "abc" << 0 << "narrow" << 39370;
}

// One image written as PNG, which keeps the density to the dot.
void TestDialog::singleImageRun()
{
    QFETCH(bool, rename);
    QFETCH(QString, prefix);
    QFETCH(int, dpiIndex);
    QFETCH(QString, name);
    QFETCH(int, dotsPerMeter);
    addFiles(m_images, "\"narrow.jpg\"");
    // Home then index Down presses selects item index, whatever was selected before.
    const auto choose = [this](const char *box, int index) {
        auto *combo = child<QComboBox>(box);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    };
    choose("toImageType", 1);
    choose("imageDPI", dpiIndex);
    QCOMPARE(m_dialog->currentImageType(), QStringLiteral("png"));
    auto *box = child<QCheckBox>("isReName");
    // The box is ticked first because the prefix field is only visible while it is ticked.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>("reNameText"), prefix);
    // The second click clears the tick but leaves the typed prefix in the field, for the "prefix
    // left" row.
    if (!rename)
        QTest::mouseClick(box, Qt::LeftButton);
    // A folder per data row, under "single" from initTestCase, so the rows' outputs never mix.
    const QString out = m_dir.filePath(QStringLiteral("single/%1").arg(QTest::currentDataTag()));
    auto *path = child<QLineEdit>("savePath");
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, out);

    QSignalSpy finished(m_dialog, &Dialog::batchFinished);
    // The closing message of the run is accepted without checking its text.
    ModalHandler message([](QWidget *modal) { acceptMessageBox(modal); });
    clickButton("doStart");
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(message.handled());
    // Hidden files are listed too, so a leftover temporary file would also fail the check.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{name + ".png"});
    const QImage written(out + "/" + name + ".png");
    // The pixel size is unchanged because the scale stays at its 100% default.
    QCOMPARE(written.size(), QSize(299, 500));
    QCOMPARE(written.dotsPerMeterX(), dotsPerMeter);
    QCOMPARE(written.dotsPerMeterY(), dotsPerMeter);
}

// On a full disk nothing is left behind and the closing message names the
// system's reason, for an output below Qt's 16 KB write buffer and for one
// above it.
void TestDialog::fullDiskShowsTheReason()
{
    // A 16 KB tmpfs; where it cannot be mounted the test is skipped with the reason.
    SmallTmpfs disk("16k");
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.errorString()));
    const QString sources = m_dir.filePath("for-full-disk");
    QVERIFY(QDir().mkpath(sources));
    QImage plain(64, 64, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    QVERIFY(plain.save(sources + "/small.png"));
    QVERIFY(photo(300, 200).save(sources + "/large.png"));
    // Makes sure the two samples fall on either side of 16 KB when encoded as PNG, so both write
    // paths are covered.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(plain.save(&buffer, "png"));
        QVERIFY(encoded.size() < 16 * 1024);
        // The buffer is closed and the array cleared before reuse, so the second size counts only
        // the second image.
        buffer.close();
        encoded.clear();
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(photo(300, 200).save(&buffer, "png"));
        QVERIFY(encoded.size() > 16 * 1024);
    }

    addFiles(sources, "\"small.png\" \"large.png\"");
    auto *type = child<QComboBox>("toImageType");
    type->setFocus();
    // One Down from the default JPG selects PNG.
    QTest::keyClick(type, Qt::Key_Down); // PNG
    auto *path = child<QLineEdit>("savePath");
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, disk.path());
    // The disk is filled only after the path is typed, so the run meets a full disk on every
    // write.
    QVERIFY(disk.fill());

    QSignalSpy finished(m_dialog, &Dialog::batchFinished);
    QString message;
    ModalHandler box([&](QWidget *modal) { acceptMessageBox(modal, &message); });
    clickButton("doStart");
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(box.handled());
    // Both images fail, and each line names its file with the system's error text.
    QVERIFY2(message.contains(QStringLiteral("成功 0 张，失败 2 张。")), qPrintable(message));
    for (const char *name : {"small.png", "large.png"})
        QVERIFY2(message.contains(QLatin1String(name) + QStringLiteral("：写入失败：No space left on device")),
                 qPrintable(message));
    // No partial or empty output file may be left on the disk.
    QCOMPARE(disk.entries(), QStringList());
}

void TestDialog::outputFolderOpensInFileManager_data()
{
    // true registers UrlCatcher for file URLs; false leaves the platform to open the folder.
    QTest::addColumn<bool>("fileManager");
    QTest::newRow("a file manager takes the folder") << true;
    // A desktop without xdg-utils: the teacher is told where the pictures are.
    QTest::newRow("nothing opens folders") << false;
}

void TestDialog::outputFolderOpensInFileManager()
{
    QFETCH(bool, fileManager);
    UrlCatcher catcher;
    if (fileManager)
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    // Runs on every exit, so no later test still has the catcher as the handler.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    // "#", "%41" and "%" would be misread if the path were built as URL text, so the round trip
    // through toLocalFile checks exact encoding.
    const QString out = m_dir.filePath("out #1 %41 50%");
    addFiles(m_images, "\"narrow.jpg\"");
    auto *path = child<QLineEdit>("savePath");
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, out);
    // The button stays off until a run has written its output.
    QVERIFY(!child<QPushButton>("showImageDirBtn")->isEnabled());
    QSignalSpy finished(m_dialog, &Dialog::batchFinished);
    ModalHandler box([](QWidget *modal) { acceptMessageBox(modal); });
    clickButton("doStart");
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(box.handled());
    QVERIFY(QFile::exists(out + "/narrow.jpg"));
    if (fileManager) {
        clickButton("showImageDirBtn");
        QCOMPARE(catcher.urls.size(), 1);
        // The URL must convert back to the same local path, with its special characters intact.
        QCOMPARE(catcher.urls.first().toLocalFile(), out);
        return;
    }
    // No program on the path that opens a folder, and no desktop to ask.
    QTemporaryDir emptyPath;
    // Saved before PATH and the desktop variable are changed; the guard puts them back on every
    // exit.
    const QByteArray searchPath = qgetenv("PATH");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", searchPath);
        // An unset variable gives a null array, so it stays unset instead of being set empty.
        if (!desktop.isNull())
            qputenv("XDG_CURRENT_DESKTOP", desktop);
    });
    // An empty folder as the only search path means no program can be found to open a folder.
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    qunsetenv("XDG_CURRENT_DESKTOP");
    QString told;
    ModalHandler where([&](QWidget *modal) { acceptMessageBox(modal, &told); });
    clickButton("showImageDirBtn");
    QVERIFY(where.handled());
    // The message must start with the open-failure text and name the output folder, so the user
    // can still find the pictures.
    QVERIFY2(told.startsWith(QStringLiteral("无法打开文件夹")) && told.contains(out), qPrintable(told));
}

// Runs its own event loop to prove that closing the main window ends it even with the preview
// open.
void TestDialog::closingTheWindowEndsTheProgram()
{
    addFiles(m_images, "\"wide.png\"");
    auto *table = child<QTableWidget>("tableWidget");
    // Clicking a row's name cell also opens the preview.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QTRY_VERIFY(m_dialog->preview()->isVisible());
    // The event loop ends when the window closes, though the preview is open.
    QTimer::singleShot(0, m_dialog, [this] { m_dialog->close(); });
    // A fallback: exit(1) after five seconds turns a hang into a failed comparison.
    QTimer::singleShot(5000, qApp, [] { qApp->exit(1); });
    // 0 means the loop ended through the window's close, not through the fallback.
    QCOMPARE(qApp->exec(), 0);
}

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
