// What follows the pointer over the desktop, the AI window's questions, the
// clipboard watch and the screenshot's paste, wired to the window.
#include "Helper.h"

#include "AiQuestions.h"
#include "ClipboardWatch.h"
#include "DrawScene.h"
#include "PointerFeatures.h"
#include "RightMenu.h"
#include "Setting.h"
#include "ShotPaste.h"
#include "SiblingPrograms.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QSignalBlocker>

// Builds the pointer helpers, the sibling programs, the AI window, the clipboard watch and the
// screenshot paste, and wires their signals to the window; later calls such as toggleMagnifier and
// showPenInfo go through m_pointer without a null check, so they need this to have run first.
void Helper::initPointerAndPrograms()
{
    m_pointer = new PointerFeatures(this, this);
    m_pointer->setCursorPicture(mouseSize(), mouseType());
    connect(m_pointer, &PointerFeatures::mouseModeWanted, this, [this] { doAction(QStringLiteral("mouseBtnOne")); });
    connect(m_pointer, &PointerFeatures::doubleRightClicked, this, [this] {
        m_rightMenu->hide();
        // A double right click toggles the mode: from drawing to mouse mode, otherwise back to the
        // pen.
        doAction(isDrawing() ? QStringLiteral("mouseBtnOne") : QStringLiteral("penBtn"));
    });
    // The settings centre's "开启放大镜" shows whether the magnifier is up,
    // also once a right click has closed it.
    connect(m_pointer, &PointerFeatures::magnifyChanged, this, [this](bool shown) {
        // settingCentre() is null while the dialog is closed, and then nothing is updated; the
        // blocker keeps setIsMagnify from raising the dialog's own signals, so that setting the
        // box does not feed back into onIsMagnify.
        if (Setting *dialog = settingCentre()) {
            const QSignalBlocker quiet(dialog);
            dialog->setIsMagnify(shown);
        }
    });
    connect(m_pointer, &PointerFeatures::pageCursorWanted, this, [this](int size, const QString &name) {
        // Skipped while there is no current page.
        if (DrawScene *page = currentScene())
            setPageCursor(page, size, name);
    });

    m_programs = new SiblingPrograms(this);

    m_ai = new AiQuestions(this, this);
    // The same application clipboard goes to both the question watch and the screenshot paste.
    QClipboard *clipboard = QGuiApplication::clipboard();
    m_clipboardWatch = new ClipboardWatch(clipboard, this);
    connect(m_clipboardWatch, &ClipboardWatch::questionCopied, this,
            [this](const QString &question) { m_ai->askAt(question, QCursor::pos()); });

    m_shotPaste = new ShotPaste(clipboard, QStringLiteral("kvshot"), this);
    connect(m_shotPaste, &ShotPaste::pictureArrived, this, &Helper::pasteShotImage);
    // Back at drawing, a screenshot not taken is given up.
    connect(this, &Helper::startShortCut, m_shotPaste, &ShotPaste::disarm);
}

void Helper::toggleGlobalHook()
{
    m_pointer->toggleGlobalHook();
}

void Helper::toggleMagnifier()
{
    m_pointer->toggleMagnifier();
}

void Helper::toggleBigCursor()
{
    m_pointer->toggleBigCursor();
}

void Helper::onIsMagnify(bool on)
{
    m_pointer->onIsMagnify(on);
}

void Helper::onIsGlobalMouse(bool on)
{
    m_pointer->onIsGlobalMouse(on);
}

bool Helper::bigCursorShown() const
{
    // False until initPointerAndPrograms has made m_pointer; refreshPageCursor uses a size of 1
    // while this is true.
    return m_pointer && m_pointer->bigCursorShown();
}

void Helper::showPenInfo()
{
    // The pen is only pushed back to the scene when the follow setting is on; the info itself is
    // always shown, placed using the view's width.
    const bool follow = m_settings.flag(SettingKey::isMouseFollow);
    const PenState &pen = m_tools->pen();
    m_pointer->showPenInfo(pen.size, pen.type, pen.color, pen.alpha, follow, m_view->width());
    if (follow)
        applyPenToScene();
}

bool Helper::isAiExam() const
{
    // False until the clipboard watch exists.
    return m_clipboardWatch && m_clipboardWatch->isAiExam();
}

void Helper::setAiExam(bool on)
{
    m_clipboardWatch->setAiExam(on);
}
