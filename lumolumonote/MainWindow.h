#pragma once

#include "DocumentFile.h"
#include "WebServices.h"

#include <QMainWindow>

class FindReplace;
class BoxWatch;
class TextFeeder;
class LineWrap;
class QPrinter;
class QTextDocument;
class Ui_MainWindow;

// The notepad's one window: editor, menus, status row, the document's
// file, the find panel and the web services.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    const Ui_MainWindow *form() const { return ui; }
    FindReplace *findPanel() const { return findReplace; }
    WebServices *webServices() const { return services; }
    const DocumentFile &document() const { return file; }
    QString sourceLanguage() const { return fromLang; }
    int defaultSize() const { return defaultFontSize; }

    // A large text is still coming into the editor (it answers keys meanwhile).
    bool isLoading() const;

    // A file that cannot be read is named with the reason in a box over the
    // window, which then holds an empty untitled text.
    void openFromArgument(const QString &path);
    // `interactive` opens tell the user when the file cannot be read.
    bool loadFile(const QString &path, bool interactive = false);
    bool saveDocument();
    bool saveDocumentAs();
    void newDocument();
    void openFileDialog();
    void onEditorOpenFile(const QString &path);
    void printText();
    // Prints the text, or only the selection when the printer's range asks so.
    void printDocument(QPrinter *printer) const;

    void findInEditor(const QString &str, int a);
    void replaceInEditor(const QString &ftext, const QString &rtext, int a);
    static void replaceAll(QTextDocument *doc, const QString &ftext, const QString &rtext);

    void translateText(const QString &name);
    void detectLanguage();
    void askAi();

    void zoomIn();
    void zoomOut();
    void resetZoom();
    void exitApp();

signals:
    // The program should end with this code (the window has decided).
    void exitRequested(int code);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_textCodeCombo_currentTextChanged(const QString &name);

private:
    void connectActions();
    void showDocument(const TextCodecs::Decoded &decoded, bool detect);
    void putInText(const QString &text, bool detect);
    QString openFailure(const QString &path) const;
    bool writeTo(const QString &path);
    QString askSavePath(const QString &suggestion) const;
    // The user has changed the text since it was loaded or saved.
    bool isEdited() const;
    bool hasUnsavedText() const;
    // Offers to save unsaved edits; true when the caller may go on.
    bool askToSave(const QString &question, bool cancellable);
    bool confirmUnsavedChanges();
    bool confirmReplacingText();
    void setCodecSilently(const QString &name);
    // The find panel's first place: over the text, at its top right.
    void placeFindPanel();
    void updateTitle();
    void updateCharCount();
    void onCursorPositionChanged();
    void insertDateTime();
    void chooseFont();
    void applyStyle(const QString &name);
    void setMacintoshStyle();
    void setWindowsStyle();
    void setFusionStyle();
    void showAbout();
    void setZoom(int pointSize);
    void applyTranslation(const QString &text, quint64 ticket);
    void appendAiAnswer(const QString &content);
    void warn(const QString &text);

    Ui_MainWindow *ui;
    FindReplace *findReplace;
    BoxWatch *boxWatch;
    TextFeeder *feeder;
    LineWrap *lineWrap;
    // A file's text read before the window first showed.
    QString pendingText;
    bool textPending = false;
    DocumentFile file;
    int defaultFontSize = 11;
    bool replaceStarted = false;
    QString fromLang = QStringLiteral("zh");
    WebServices *services;
    // Counts the edits of the document, so that an answer to a request sent
    // before the latest edit can be recognised as stale.
    quint64 editGeneration = 0;
};
