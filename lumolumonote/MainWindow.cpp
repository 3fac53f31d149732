/*
 * Runs the notepad's window and routes every user action to the editor, the document's file, the
 * find panel or the web services. A file is decoded by `file`, shown through showDocument() and
 * putInText(), and fed into the editor in parts by the TextFeeder; before the window first shows,
 * the text waits in pendingText until showEvent(). Saving goes through writeTo(), which finishes
 * the feed, takes the raw text and checks the codec before `file` writes it. Most actions that
 * read or change the whole text call feeder->finish() first. editGeneration counts text changes,
 * so a translation that arrives after an edit is dropped.
 */
#include "MainWindow.h"

#include "FindReplace.h"
#include "LineWrap.h"
#include "BoxWatch.h"
#include "LangMap.h"
#include "MainWindowForm.h"
#include "TextFeeder.h"
#include "myTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSslSocket>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <utility>

namespace {
// Follows the path and the "[*]" marker in each title that updateTitle() sets.
const QString appSuffix = QStringLiteral(" - lumo记事本");
const QString fileFilter = QStringLiteral("Txt (*.txt);;All Files (*.*)");
// Counted in QString units, that is UTF-16 code units, so a character outside the BMP counts
// twice.
constexpr int maxTranslateLength = 15000;

// The document's characters as they were loaded or typed. toPlainText()
// turns no-break spaces into spaces and line separators into line breaks,
// which a save must not do to the user's file.
QString exactText(const QTextDocument *doc)
{
    // Blocks come out joined by QChar::ParagraphSeparator, and only those become line feeds below;
    // a line separator inside a block keeps its own character.
    QString text = doc->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
} // namespace

// Registers the built-in resource file; it is called before setupUi() so that anything the form
// loads from resources can be found.
static void initResources()
{
    Q_INIT_RESOURCE(lumolumonote);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    initResources();
    ui->setupUi(this);
    // Must exist before updateTitle(), which asks it through isEdited() whether a text is still
    // being fed in.
    feeder = new TextFeeder(ui->textEdit);
    updateTitle();
    findReplace = new FindReplace;
    // This size counts as 100% for setZoom() and printDocument(); with a pixel-sized font
    // pointSize() is -1, and setZoom() then does nothing.
    defaultFontSize = ui->textEdit->font().pointSize();
    // Created before connectActions(), which connects the wrap action, the editor and the feeder
    // to it.
    lineWrap = new LineWrap(ui->textEdit);
    setMacintoshStyle();

    services = new WebServices(this);
    qDebug().noquote() << (QSslSocket::supportsSsl() ? QStringLiteral("支持SSL") : QStringLiteral("不支持SSL"));

    QFont menuFont = ui->menubar->font();
    menuFont.setPointSize(10);
    for (QWidget *w : {static_cast<QWidget *>(ui->menubar), static_cast<QWidget *>(ui->menu),
                       static_cast<QWidget *>(ui->menu_2), static_cast<QWidget *>(ui->menu_3),
                       static_cast<QWidget *>(ui->menu_4)})
        w->setFont(menuFont);

    // Needs findReplace, so it is built after it; the panel's close handler calls giveBackLater()
    // on it.
    boxWatch = new BoxWatch(this, findReplace);
    connectActions();
}

MainWindow::~MainWindow()
{
    // findReplace was made without a parent in the constructor, so the window deletes it here; ui
    // is a plain object and is deleted too.
    delete findReplace;
    delete ui;
}

void MainWindow::connectActions()
{
    myTextEdit *edit = ui->textEdit;
    connect(services, &WebServices::translated, this, &MainWindow::applyTranslation);
    // The detected code becomes the source language of the next translate() call; its starting
    // value is "zh".
    connect(services, &WebServices::detected, this, [this](const QString &lang) { fromLang = lang; });
    connect(services, &WebServices::aiAnswered, this, &MainWindow::appendAiAnswer);

    // The editor's request goes through the action, so the menu and the editor both reach askAi()
    // by the same path.
    connect(edit, &myTextEdit::startAi, ui->AiAction, &QAction::trigger);
    connect(ui->AiAction, &QAction::triggered, this, &MainWindow::askAi);
    connect(edit, &myTextEdit::toTrans, this, &MainWindow::translateText);
    connect(edit, &myTextEdit::newFile, ui->newAct, &QAction::trigger);
    connect(edit, &myTextEdit::openFile, this, &MainWindow::onEditorOpenFile);
    connect(edit, &myTextEdit::saveFile, ui->saveAct, &QAction::trigger);

    // Clearing replaceStarted makes the next replace after the panel is reopened start again from
    // the top of the text.
    connect(findReplace, &FindReplace::closeFindReplace, this, [this] {
        findReplace->hide();
        replaceStarted = false;
        boxWatch->giveBackLater();
    });
    connect(findReplace, &FindReplace::findFunc, this, &MainWindow::findInEditor);
    connect(findReplace, &FindReplace::replaceFunc, this, &MainWindow::replaceInEditor);

    // The action's checked state arrives as the bool of setEnabled().
    connect(ui->wrapAct, &QAction::triggered, lineWrap, &LineWrap::setEnabled);
    connect(edit, &myTextEdit::textArriving, lineWrap, &LineWrap::textArriving);
    connect(edit, &myTextEdit::isZoomin, this, &MainWindow::zoomIn);
    connect(edit, &myTextEdit::isZoomout, this, &MainWindow::zoomOut);
    auto *zoomShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+=")), this);
    zoomShortcut->setContext(Qt::WindowShortcut);
    connect(zoomShortcut, &QShortcut::activated, ui->zoominAct, &QAction::trigger);
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this, &MainWindow::onCursorPositionChanged);
    connect(edit, &QPlainTextEdit::textChanged, this, &MainWindow::updateCharCount);
    // The editor's own signals: a large file brings a document of its own.
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        // Bumped on every change, including the feeder's own inserts and a translation's result,
        // so any change after a request makes that request's ticket stale. While feeding, the
        // window's mark follows the feeder's record of user edits.
        ++editGeneration;
        if (feeder->isFeeding() && feeder->edited())
            setWindowModified(true);
    });
    // Recomputed through isEdited(), so during a feed the feeder's record decides rather than the
    // flag itself.
    connect(edit, &QPlainTextEdit::modificationChanged, this, [this] { setWindowModified(isEdited()); });
    connect(feeder, &TextFeeder::finished, this, &MainWindow::updateTitle);
    // When a fed text is complete, LineWrap hears textIn(); putInText() calls it directly when
    // there is nothing to feed.
    connect(feeder, &TextFeeder::finished, lineWrap, &LineWrap::textIn);

    for (QAction *a : ui->languageActions())
        connect(a, &QAction::triggered, this, [this, a] { translateText(a->text()); });

    connect(ui->newAct, &QAction::triggered, this, &MainWindow::newDocument);
    connect(ui->openAct, &QAction::triggered, this, &MainWindow::openFileDialog);
    connect(ui->saveAct, &QAction::triggered, this, &MainWindow::saveDocument);
    connect(ui->saveAsAct, &QAction::triggered, this, &MainWindow::saveDocumentAs);
    connect(ui->printAct, &QAction::triggered, this, &MainWindow::printText);
    connect(ui->exitAct, &QAction::triggered, this, &MainWindow::exitApp);
    connect(ui->findAct, &QAction::triggered, this, [this] {
        placeFindPanel();
        findReplace->present();
    });
    connect(ui->replaceAct, &QAction::triggered, this, [this] {
        findReplace->showReplace();
        placeFindPanel();
        findReplace->present();
    });
    connect(ui->dateAct, &QAction::triggered, this, &MainWindow::insertDateTime);
    connect(ui->fontAct, &QAction::triggered, this, &MainWindow::chooseFont);
    connect(ui->zoominAct, &QAction::triggered, this, &MainWindow::zoomIn);
    connect(ui->zoomoutAct, &QAction::triggered, this, &MainWindow::zoomOut);
    connect(ui->defaultAct, &QAction::triggered, this, &MainWindow::resetZoom);
    connect(ui->actionMacintosh, &QAction::triggered, this, &MainWindow::setMacintoshStyle);
    connect(ui->actionWindows, &QAction::triggered, this, &MainWindow::setWindowsStyle);
    connect(ui->actionFusion, &QAction::triggered, this, &MainWindow::setFusionStyle);
    connect(ui->statusAct, &QAction::triggered, ui->statusWidget, &QWidget::setVisible);
    connect(ui->aboutAct, &QAction::triggered, this, &MainWindow::showAbout);

    // The menu entries act on the editor as its own shortcuts do; those that
    // act on the whole text or its history wait for all of it to be in.
    connect(ui->undoAct, &QAction::triggered, edit, [this, edit] {
        feeder->finish();
        edit->undo();
    });
    connect(ui->redoAct, &QAction::triggered, edit, [this, edit] {
        feeder->finish();
        edit->redo();
    });
    connect(ui->cutAct, &QAction::triggered, edit, &QPlainTextEdit::cut);
    connect(ui->copyAct, &QAction::triggered, edit, &QPlainTextEdit::copy);
    connect(ui->pasteAct, &QAction::triggered, edit, &QPlainTextEdit::paste);
    connect(ui->selectAllAct, &QAction::triggered, edit, [this, edit] {
        feeder->finish();
        edit->selectAll();
    });
    connect(ui->deleteAct, &QAction::triggered, edit, [this, edit] {
        feeder->finish();
        edit->textCursor().deleteChar();
    });
    for (QAction *a : {ui->undoAct, ui->cutAct, ui->copyAct, ui->pasteAct, ui->selectAllAct, ui->deleteAct})
        a->setShortcutContext(Qt::WidgetShortcut); // the editor's own keys handle them
    // The editor's own redo key here is Ctrl+Shift+Z; the menu's Ctrl+Y is
    // the window's.
    ui->redoAct->setShortcutContext(Qt::WindowShortcut);
}

// ---------------------------------------------------------------- files

void MainWindow::openFromArgument(const QString &path)
{
    // An empty path means no file was named, and the window keeps its empty untitled text.
    if (path.isEmpty() || loadFile(path))
        return;
    // Told once the event loop runs, so that the box lies over the window
    // that main() shows next.
    const QString text = openFailure(path);
    QTimer::singleShot(0, this, [this, text] { warn(text); });
}

QString MainWindow::openFailure(const QString &path) const
{
    // Reads the error of the last load, so it must be called before `file` does anything else.
    return QStringLiteral("打开文件失败！\n%1：%2").arg(path, file.errorString());
}

bool MainWindow::loadFile(const QString &path, bool interactive)
{
    if (path.isEmpty())
        return false;
    TextCodecs::Decoded decoded;
    // On failure the editor, the codec and the title are left as they were.
    if (!file.load(path, &decoded)) {
        qWarning().noquote() << "cannot open" << path << file.errorString();
        if (interactive)
            warn(openFailure(path));
        return false;
    }
    // Sets the combo without emitting its change signal, which would otherwise reload the file in
    // the codec it was just read with.
    setCodecSilently(decoded.codecName);
    showDocument(decoded, true);
    return true;
}

void MainWindow::showDocument(const TextCodecs::Decoded &decoded, bool detect)
{
    // How its lines wrap is found while the file is read: before the window
    // shows, for a file named at the start.
    lineWrap->textReplaced(decoded.text);
    // A visible window takes the text at once; otherwise the text is parked until showEvent().
    if (isVisible()) {
        putInText(decoded.text, detect);
        return;
    }
    // A file named before the window shows goes in once it has its size:
    // a long line is then laid out once, for the width it is shown at.
    pendingText = decoded.text;
    textPending = true;
    updateTitle();
}

void MainWindow::putInText(const QString &text, bool detect)
{
    // Clearing the flag first makes the deferred call in showEvent() do nothing if a text has
    // already gone in.
    textPending = false;
    pendingText = QString();
    feeder->start(text);
    // A text fed in parts reaches LineWrap::textIn() from the feeder's finished signal; a text put
    // in at once needs it here.
    if (!feeder->isFeeding())
        lineWrap->textIn();
    // The insertion itself must not count as an edit, or a freshly opened file would show as
    // unsaved.
    ui->textEdit->document()->setModified(false);
    updateTitle();
    if (detect)
        detectLanguage();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Deferred to the event loop so that the window has its final size before the text is laid
    // out; showEvent() can run again later, so the flag is checked each time.
    if (textPending)
        QTimer::singleShot(0, this, [this] {
            // A new document or another load in the meantime has already cleared the pending text.
            if (!textPending)
                return;
            // Moves the text out and leaves pendingText empty in the same step.
            const QString text = std::exchange(pendingText, QString());
            putInText(text, true);
        });
}

void MainWindow::setCodecSilently(const QString &name)
{
    // Blocks the combo's signals, so on_textCodeCombo_currentTextChanged() does not run for this
    // change.
    const QSignalBlocker block(ui->textCodeCombo);
    ui->textCodeCombo->setCurrentText(name);
    file.setCodecName(name);
}

void MainWindow::on_textCodeCombo_currentTextChanged(const QString &name)
{
    // Only a loaded file nobody has edited is read again; otherwise the
    // text stays and the new codec is used when it is saved.
    TextCodecs::Decoded decoded;
    // reload() runs only when the first two tests pass; if it fails, the call falls through and
    // only the codec name changes.
    if (file.state() == DocumentFile::State::Loaded && !isEdited() && file.reload(name, &decoded)) {
        showDocument(decoded, false);
        return;
    }
    file.setCodecName(name);
}

void MainWindow::newDocument()
{
    // False when the user cancelled or the offered save failed; the current text then stays.
    if (!confirmReplacingText())
        return;
    file.reset();
    // Stops any feed of the old text before the editor is cleared, so no further parts of it
    // arrive.
    feeder->stop();
    textPending = false;
    pendingText = QString();
    // An empty text holds no long word, so LineWrap can return to its normal wrapping.
    lineWrap->textReplaced(QString());
    ui->textEdit->clear();
    ui->textEdit->document()->setModified(false);
    updateTitle();
}

void MainWindow::openFileDialog()
{
    if (!confirmReplacingText())
        return;
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("请选择你要打开的文件"),
                                                      QDir::homePath(), fileFilter);
    loadFile(path, true);
}

void MainWindow::onEditorOpenFile(const QString &path)
{
    // An empty path goes through the open action, which asks about unsaved text itself; a named
    // path asks here.
    if (path.isEmpty())
        ui->openAct->trigger();
    else if (confirmReplacingText())
        loadFile(path, true);
}

QString MainWindow::askSavePath(const QString &suggestion) const
{
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("请选择文件保存路径"), suggestion, fileFilter);
}

bool MainWindow::saveDocument()
{
    // A document with a path is written back to it without a dialog.
    if (file.state() != DocumentFile::State::Untitled)
        return writeTo(file.path());
    const QString path = askSavePath(QDir::homePath() + QStringLiteral("/untitled.txt"));
    // A cancelled dialog counts as a failure, so askToSave() returns false and the caller stops.
    if (path.isEmpty()) {
        warn(QStringLiteral("保存文件失败！"));
        return false;
    }
    return writeTo(path);
}

bool MainWindow::saveDocumentAs()
{
    const QString suggestion = file.path().isEmpty() ? QDir::homePath() + QStringLiteral("/untitled.txt")
                                                     : file.path();
    const QString path = askSavePath(suggestion);
    if (path.isEmpty()) {
        warn(QStringLiteral("保存文件失败！"));
        return false;
    }
    return writeTo(path);
}

bool MainWindow::writeTo(const QString &path)
{
    // The whole text must be in the document before it is read for writing.
    feeder->finish();
    QTextDocument *doc = ui->textEdit->document();
    const QString text = exactText(doc);
    if (!TextCodecs::canEncode(text, file.codecName())) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("操作提示"),
                        QStringLiteral("当前编码 %1 无法表示文本中的某些字符，直接保存会把它们写成“?”。\n"
                                       "是否改用 UTF-8 保存？").arg(file.codecName()),
                        QMessageBox::NoButton, this);
        QPushButton *utf8 = box.addButton(QStringLiteral("改用UTF-8"), QMessageBox::AcceptRole);
        QPushButton *keep = box.addButton(QStringLiteral("仍然保存"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(utf8);
        box.exec();
        // Cancel or a box closed without a button returns false and writes nothing; keep writes in
        // the current codec anyway.
        if (box.clickedButton() == utf8)
            setCodecSilently(QStringLiteral("UTF-8"));
        else if (box.clickedButton() != keep)
            return false;
    }
    // Also an unedited text: after a codec change it is no longer written
    // back as the bytes it was read from.
    if (file.saveLosesBytes(!doc->isModified())) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("操作提示"),
                        QStringLiteral("文件中有无法按 %1 解码的字节，保存后它们会变成“\uFFFD”，文件原来的内容将无法恢复。\n"
                                       "可以先在状态栏换一种编码重新读取。是否仍要保存？").arg(file.readCodecName()),
                        QMessageBox::NoButton, this);
        QPushButton *keep = box.addButton(QStringLiteral("仍然保存"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.exec();
        // Only the explicit answer writes the damaged text; a box closed any
        // other way keeps the file.
        if (box.clickedButton() != keep)
            return false;
    }
    // The unedited flag lets `file` write an unchanged text back as it was read.
    if (!file.save(path, text, !doc->isModified())) {
        warn(QStringLiteral("保存文件失败！\n%1：%2").arg(path, file.errorString()));
        return false;
    }
    // Clearing the flag emits modificationChanged, which clears the window's "*".
    doc->setModified(false);
    updateTitle();
    return true;
}

void MainWindow::updateTitle()
{
    const QString path = file.state() == DocumentFile::State::Untitled ? QStringLiteral("untitled.txt")
                                                                       : file.path();
    // "[*]" shows as "*" while the document holds unsaved edits. The flag is
    // set here too: resetting a document does not always report it.
    setWindowTitle(path + QStringLiteral("[*]") + appSuffix);
    setWindowModified(isEdited());
}

void MainWindow::printText()
{
    // Lays out at screen resolution, so printed font sizes match what the screen shows.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    // Without this option the dialog offers no choice to print only the selection.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dialog.exec() == QDialog::Accepted)
        printDocument(&printer);
}

void MainWindow::printDocument(QPrinter *printer) const
{
    feeder->finish();
    QString text;
    if (printer->printRange() == QPrinter::Selection) {
        text = ui->textEdit->textCursor().selectedText();
        // selectedText() marks line breaks with QChar::ParagraphSeparator, which would not print
        // as line breaks.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    } else {
        text = ui->textEdit->toPlainText();
    }
    // A separate document at the default size, so the current zoom never changes the print; the
    // family and style still follow the editor.
    QTextDocument copy;
    QFont font = ui->textEdit->font();
    font.setPointSize(defaultFontSize);
    copy.setDefaultFont(font);
    copy.setPlainText(text);
    copy.print(printer);
}

// ---------------------------------------------------------------- exit

void MainWindow::warn(const QString &text)
{
    QMessageBox::warning(this, QStringLiteral("操作提示"), text);
}

bool MainWindow::isLoading() const
{
    return textPending || feeder->isFeeding();
}

bool MainWindow::isEdited() const
{
    // During a feed the feeder's own record of user edits answers; the document's flag is used
    // only once the feed is done.
    return feeder->isFeeding() ? feeder->edited() : ui->textEdit->document()->isModified();
}

bool MainWindow::hasUnsavedText() const
{
    const QTextDocument *doc = ui->textEdit->document();
    // An untitled document that is empty again holds nothing to lose.
    return isEdited() && !(file.state() == DocumentFile::State::Untitled && doc->isEmpty());
}

bool MainWindow::askToSave(const QString &question, bool cancellable)
{
    if (!hasUnsavedText())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("操作确认"), question, QMessageBox::NoButton, this);
    QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    // Without a Cancel button the user can only save or discard.
    QPushButton *cancel = cancellable ? box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(save);
    box.exec();
    // Checked before the save test because cancel is null when not cancellable.
    if (cancel && box.clickedButton() == cancel)
        return false;
    // Don't Save, or any close of the box without Save, lets the caller go on and drop the text.
    if (box.clickedButton() != save)
        return true;
    // A failed or cancelled save returns false, so the caller stops.
    return saveDocument();
}

bool MainWindow::confirmUnsavedChanges()
{
    return askToSave(QStringLiteral("退出lumo记事本前是否要保存当前内容吗？"), false);
}

bool MainWindow::confirmReplacingText()
{
    return askToSave(QStringLiteral("当前内容尚未保存，是否要保存？"), true);
}

void MainWindow::exitApp()
{
    // Emitted only when askToSave() returned true; the exit question has no Cancel, so only a
    // failed save stops the exit.
    if (confirmUnsavedChanges())
        emit exitRequested(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with its text.
    if (!confirmUnsavedChanges()) {
        event->ignore();
        return;
    }
    findReplace->hide();
    event->accept();
    emit exitRequested(0);
}

// ---------------------------------------------------------------- view

void MainWindow::updateCharCount()
{
    const QTextDocument *doc = ui->textEdit->document();
    // characterCount() counts one separator per block, the last included, so subtracting
    // blockCount() leaves what the user typed: "ab" then "cd" gives 6 − 2 = 4.
    ui->countLabel->setText(QStringLiteral("%1 个字符").arg(doc->characterCount() - doc->blockCount()));
}

void MainWindow::onCursorPositionChanged()
{
    const QTextCursor cursor = ui->textEdit->textCursor();
    ui->columLabel->setText(QStringLiteral("行 %1 , 列 %2")
                                .arg(cursor.blockNumber() + 1)
                                .arg(cursor.positionInBlock() + 1));
    // While the find panel is shown the current-line highlight is left unchanged.
    if (findReplace->isVisible())
        return;
    QTextEdit::ExtraSelection line;
    line.cursor = cursor;
    line.format.setBackground(QColor(QStringLiteral("#f0f0f0")));
    // Stretches the background over the whole line width, though the cursor selects nothing.
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    ui->textEdit->setExtraSelections({line});
}

void MainWindow::setZoom(int pointSize)
{
    QFont font = ui->textEdit->font();
    // -1 means the font is sized in pixels, and this zoom works only in points.
    if (font.pointSize() == -1)
        return;
    if (pointSize < 1)
        return; // a font cannot be smaller than one point
    font.setPointSize(pointSize);
    ui->textEdit->setFont(font);
    // The percentage is rounded to no decimals: at default 11 and size 13, 13 / 11 × 100 = 118.18
    // gives "118%".
    ui->zoomLabel->setText(QStringLiteral("%1%").arg(
        QString::number(double(pointSize) / defaultFontSize * 100.0, 'f', 0)));
}

void MainWindow::zoomIn()
{
    setZoom(ui->textEdit->font().pointSize() + 1);
}

void MainWindow::zoomOut()
{
    setZoom(ui->textEdit->font().pointSize() - 1);
}

void MainWindow::resetZoom()
{
    QFont font = ui->textEdit->font();
    // Sets the size without setZoom()'s checks, so a pixel-sized font is switched to points here.
    font.setPointSize(defaultFontSize);
    ui->textEdit->setFont(font);
    ui->zoomLabel->setText(QStringLiteral("100%"));
}

void MainWindow::insertDateTime()
{
    ui->textEdit->insertPlainText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void MainWindow::chooseFont()
{
    bool ok = false;
    // The dialog always opens at this fixed font, not at the editor's current one.
    const QFont chosen = QFontDialog::getFont(&ok, QFont(QStringLiteral("Helvetica [Cronyx]"), 10), this,
                                              QStringLiteral("字体设置"));
    if (!ok)
        return;
    QFont font = ui->textEdit->font();
    // Only the size, style and family are copied; other settings of the editor's font stay.
    font.setPointSize(chosen.pointSize());
    font.setStyle(chosen.style());
    font.setFamily(chosen.family());
    ui->textEdit->setFont(font);
    ui->zoomLabel->setText(QStringLiteral("100%"));
}

void MainWindow::applyStyle(const QString &name)
{
    // create() returns null for a style this platform lacks, and the current style then stays.
    if (QStyle *style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

void MainWindow::setMacintoshStyle()
{
    applyStyle(QStringLiteral("Macintosh"));
}

void MainWindow::setWindowsStyle()
{
    applyStyle(QStringLiteral("Windows"));
}

void MainWindow::setFusionStyle()
{
    applyStyle(QStringLiteral("Fusion"));
}

void MainWindow::showAbout()
{
    QMessageBox::information(this, QStringLiteral("关于lumo记事本"),
                             QStringLiteral("lumo记事本是一款功能强大 、简单易用、完全免费的\n智能文本记事工具！"
                                            "联系邮箱：lumonote@example.org"));
}

// ---------------------------------------------------------------- find

void MainWindow::findInEditor(const QString &str, int a)
{
    feeder->finish();
    myTextEdit *edit = ui->textEdit;
    placeFindPanel();
    findReplace->show();
    // a == 1 searches forward and case-sensitively; any other value searches backward ignoring
    // case.
    if (a == 1) {
        if (!edit->find(str, QTextDocument::FindCaseSensitively)) {
            // With no further match the cursor jumps to the start (or end), so the next search
            // begins again from there.
            edit->moveCursor(QTextCursor::Start);
            return;
        }
    } else if (!edit->find(str, QTextDocument::FindBackward)) {
        edit->moveCursor(QTextCursor::End);
        return;
    }
    // Copies the active highlight colour to every colour group, so the match stays marked the same
    // when the find panel has focus.
    QPalette palette = edit->palette();
    palette.setBrush(QPalette::All, QPalette::Highlight,
                     QBrush(palette.color(QPalette::Active, QPalette::Highlight)));
    edit->setPalette(palette);
}

void MainWindow::placeFindPanel()
{
    const QWidget *text = ui->textEdit->viewport();
    // The viewport's rectangle in screen coordinates, handed to placeOnce().
    findReplace->placeOnce(QRect(text->mapToGlobal(QPoint(0, 0)), text->size()));
}

void MainWindow::replaceInEditor(const QString &ftext, const QString &rtext, int a)
{
    feeder->finish();
    myTextEdit *edit = ui->textEdit;
    QTextDocument *doc = edit->document();
    // Only the first replace after the panel is opened moves the cursor to the top.
    if (!replaceStarted) {
        replaceStarted = true;
        edit->moveCursor(QTextCursor::Start);
    }
    placeFindPanel();
    findReplace->show();
    if (a == 1) {
        // The first match of the whole text, wherever the cursor is; the
        // cursor and the selection stay.
        QTextCursor match = doc->find(ftext, 0);
        if (!match.isNull())
            match.insertText(rtext);
    } else if (a == 2) {
        // Any a other than 1 or 2 only shows the panel.
        replaceAll(doc, ftext, rtext);
    }
}

// Every match that is in the text now, as QTextDocument::find() finds them
// one after another (ignoring case, within a line, each search going on
// after the last match), replaced in one step of the history. The matches
// are found in one pass over the text, not one search each.
void MainWindow::replaceAll(QTextDocument *doc, const QString &ftext, const QString &rtext)
{
    if (ftext.isEmpty() || ftext.contains(QChar::ParagraphSeparator))
        return; // a match never spans two lines
    // Each block separator is one character, so positions in this string equal positions in the
    // document.
    const QString text = doc->toRawText();
    QVector<int> matches;
    // Each search starts after the previous match, so matches never overlap: "aa" in "aaa" is
    // found only at 0.
    for (int at = text.indexOf(ftext, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(ftext, at + ftext.size(), Qt::CaseInsensitive))
        matches.append(at);
    if (matches.isEmpty())
        return;
    QTextCursor cursor(doc);
    // The whole replacement is one edit block, so a single undo restores it.
    cursor.beginEditBlock();
    int shift = 0;
    for (const int at : qAsConst(matches)) {
        cursor.setPosition(at + shift);
        cursor.setPosition(at + shift + ftext.size(), QTextCursor::KeepAnchor);
        cursor.insertText(rtext);
        // Each replacement moves later text by the length difference: replacing "ab" (2) with
        // "xyz" (3) at 0 and 5 edits 0 first, then 6.
        shift += rtext.size() - ftext.size();
    }
    cursor.endEditBlock();
}

// ---------------------------------------------------------------- web

void MainWindow::translateText(const QString &name)
{
    // The length check and the request must see the whole text.
    feeder->finish();
    const QTextDocument *doc = ui->textEdit->document();
    if (doc->isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("错误提示："), QStringLiteral("待翻译文本为空！"));
        return;
    }
    const QString text = doc->toPlainText();
    if (text.size() > maxTranslateLength) {
        QMessageBox::warning(this, QStringLiteral("错误提示："), QStringLiteral("待翻译文本不能超过15000字！"));
        return;
    }
    QString why;
    // The current editGeneration goes with the request as its ticket and comes back with the
    // result.
    if (!services->translate(text, fromLang, langMap::code(name), editGeneration, &why))
        QMessageBox::warning(this, QStringLiteral("错误提示："), why);
}

void MainWindow::applyTranslation(const QString &text, quint64 ticket)
{
    // Any text change since the request has moved editGeneration on, so the result would overwrite
    // newer text.
    if (ticket != editGeneration) {
        qWarning().noquote() << QStringLiteral("翻译结果已过期：文本在请求之后被修改过");
        return;
    }
    QTextCursor cursor(ui->textEdit->document());
    // The whole text is replaced in one edit block, one undo step; this change itself bumps
    // editGeneration.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // Detecting on the new text updates fromLang for the next translation.
    detectLanguage();
}

void MainWindow::detectLanguage()
{
    const QTextDocument *doc = ui->textEdit->document();
    if (doc->isEmpty())
        return;
    QString firstTen;
    // Gathers at most ten characters across lines, a line break counting as one: "abc" then
    // "defghijk" gives "abc\ndefghi".
    for (QTextBlock b = doc->begin(); b.isValid() && firstTen.size() < 10; b = b.next()) {
        if (b != doc->begin())
            firstTen += QLatin1Char('\n');
        firstTen += b.text().left(10 - firstTen.size());
    }
    QString why;
    // A failed detection is only logged; fromLang keeps its last value.
    if (!services->detect(firstTen.left(10), &why))
        qDebug().noquote() << why;
}

void MainWindow::askAi()
{
    feeder->finish();
    const QTextDocument *doc = ui->textEdit->document();
    if (doc->isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("错误提示："), QStringLiteral("内容不能为空！"));
        return;
    }
    QString why;
    // The whole text is sent, with no length limit such as translateText() has.
    if (!services->askAi(doc->toPlainText(), &why))
        QMessageBox::warning(this, QStringLiteral("错误提示："), why);
}

void MainWindow::appendAiAnswer(const QString &content)
{
    QTextCursor cursor(ui->textEdit->document());
    cursor.movePosition(QTextCursor::End);
    // The answer follows a blank line at the end of the text; the cursor and the selection stay
    // where they were.
    cursor.insertText(QStringLiteral("\n\n") + content);
}
