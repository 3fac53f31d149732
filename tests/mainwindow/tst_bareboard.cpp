// The real window's note paper on the transparent board where no
// compositor runs: what it shows around the text and the text itself, read
// from the screen, on the bare X server.
#include <QtTest>

#include <QTextEdit>

#include "DesktopSession.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ActionTable.h"
#include "Helper.h"
#include "MenuKit.h"
#include "NotePaper.h"
#include "XMenu.h"
#include "XDoTool.h"

#include <functional>
#include <memory>

using namespace MenuKit;

namespace {

const QColor kDesktop(0x30, 0x80, 0xc0);
const QColor kText(Qt::red);
// More pixels of the paper's tint than the edges of a text's letters
// happen to have.
const int kPaperTint = 500;

// The editor's own tint over what lies below it.
QColor tinted(const QColor &below)
{
    const auto mix = [](int under, int tint) { return (under * 225 + tint * 30 + 127) / 255; };
    return QColor(mix(below.red(), 100), mix(below.green(), 100), mix(below.blue(), 150));
}

// The smallest rectangle holding the pixels near the text's colour.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), kText, 40))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The area once it holds still between two looks and shows what is asked
// for; null if it never does.
QImage settled(const QRect &area, const std::function<bool(const QImage &)> &shows)
{
    QImage last = grab(area);
    QImage result;
    const bool shown = QTest::qWaitFor(
        [&] {
            const QImage now = grab(area);
            const bool still = now == last;
            last = now;
            if (still && shows(now))
                result = now;
            return !result.isNull();
        },
        10000);
    return shown ? result : QImage();
}

} // namespace

class TestBareBoard : public QObject
{
    Q_OBJECT

private:
    Desktop desktop{kDesktop};
    std::unique_ptr<Helper> w;
    QRect m_placeholderInk;
    QColor m_tint;

    // The note paper opened at `at` with the text tool, `text` typed into it.
    bool typeOnPaper(const QPoint &at, const QString &text)
    {
        PenState pen = w->pen();
        pen.color = kText;
        pen.alpha = 255;
        pen.size = 5;
        w->setPen(pen);
        emit w->xMenu()->sendPenType(QStringLiteral("text"));
        NotePaper *paper = w->notePaper();
        auto *editor = paper->findChild<QTextEdit *>();
        // The placeholder's ink, and the tint in the editor's corner.
        const auto placeholderShown = [&] {
            const QImage shown = grab(QRect(editor->mapToGlobal(QPoint(2, 2)), editor->size() - QSize(4, 4)));
            m_placeholderInk = inkOf(shown);
            m_tint = shown.pixelColor(shown.width() - 4, shown.height() - 4);
            return !m_placeholderInk.isEmpty();
        };
        return clickAt(at) && QTest::qWaitFor([&] { return paper->isVisible() && mapped(paper); }, 10000)
            && QTest::qWaitFor([&] { return editor->hasFocus() && paper->isActiveWindow(); }, 10000)
            && QTest::qWaitFor(placeholderShown, 10000) && XDoTool::type(text, 40)
            && QTest::qWaitFor([&] { return paper->toPlainText() == text; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(desktop.showOnScreen());
    }

    void init()
    {
        QVERIFY(XDoTool::moveTo(QPoint(1000, 900)));
        // What an earlier case left on the screen has gone.
        const QRect around(200, 200, 800, 600);
        QTRY_COMPARE_WITH_TIMEOUT(count(grab(around), kDesktop, 6), around.width() * around.height(), 10000);
        w = std::make_unique<Helper>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->actions()->run(QStringLiteral("transparentBoard"));
        w->doAction(QStringLiteral("penBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(near(pixel(QPoint(300, 300)), kDesktop), 10000);
    }

    void cleanup() { w.reset(); }

    // Around the text the paper shows the board below it (the desktop's
    // picture), under the editor's light tint: no black box.
    void paperShowsTheBoardBelow()
    {
        QVERIFY(typeOnPaper(QPoint(400, 400), QStringLiteral("Hi")));
        const NotePaper *paper = w->notePaper();
        const QRect margin(paper->geometry().topLeft() + QPoint(4, 4), QSize(40, 40));
        QTRY_COMPARE_WITH_TIMEOUT(count(grab(margin), kDesktop, 6), margin.width() * margin.height(), 10000);
        const QWidget *editor = paper->findChild<QTextEdit *>();
        const QRect inside(editor->mapToGlobal(QPoint(editor->width() - 30, editor->height() - 14)), QSize(20, 8));
        QTRY_COMPARE_WITH_TIMEOUT(count(grab(inside), tinted(kDesktop), 8), inside.width() * inside.height(), 10000);
    }

    // The text typed shows in the weight it has once on the page: its ink
    // is as wide and as heavy before and after the commit.
    void typedTextKeepsItsWeight()
    {
        const QString text = QStringLiteral("HIHMW");
        QVERIFY(typeOnPaper(QPoint(400, 400), text));
        const QWidget *editor = w->notePaper()->findChild<QTextEdit *>();
        const QRect editorArea(editor->mapToGlobal(QPoint(2, 2)), editor->size() - QSize(4, 4));
        // The screen has caught up with the typing once it shows the
        // paper with ink other than its placeholder's.
        const QImage typed = settled(editorArea, [this](const QImage &now) {
            return count(now, m_tint, 2) > kPaperTint && !inkOf(now).isEmpty()
                && qAbs(inkOf(now).width() - m_placeholderInk.width()) > 10;
        });
        QVERIFY(!typed.isNull());
        const QRect typedInk = inkOf(typed);
        // The right button ends the text on the paper.
        QVERIFY(clickAt(editor->mapToGlobal(QPoint(editor->width() - 10, editor->height() - 10)), 3));
        QTRY_VERIFY_WITH_TIMEOUT(!w->notePaper()->isVisible() && !mapped(w->notePaper()), 10000);
        // Unselected, the text shows without its dashed outline.
        w->currentScene()->clearSelection();
        const QImage committed = settled(editorArea.adjusted(-60, -60, 60, 60), [this](const QImage &now) {
            return count(now, m_tint, 2) < kPaperTint && !inkOf(now).isEmpty();
        });
        QVERIFY(!committed.isNull());
        const QRect committedInk = inkOf(committed);
        QVERIFY2(qAbs(committedInk.width() - typedInk.width()) <= 2 && qAbs(committedInk.height() - typedInk.height()) <= 2,
                 qPrintable(QStringLiteral("typed ink %1x%2, committed %3x%4")
                                .arg(typedInk.width())
                                .arg(typedInk.height())
                                .arg(committedInk.width())
                                .arg(committedInk.height())));
        const int typedCore = count(typed.copy(typedInk), kText, 40);
        const int committedCore = count(committed.copy(committedInk), kText, 40);
        QVERIFY2(qAbs(typedCore - committedCore) * 10 <= committedCore,
                 qPrintable(QStringLiteral("%1 pixels of ink typed, %2 committed").arg(typedCore).arg(committedCore)));
    }
};

QTEST_MAIN(TestBareBoard)
#include "tst_bareboard.moc"
