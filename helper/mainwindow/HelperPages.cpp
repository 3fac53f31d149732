// The pages as the window sees them: each made or read page gets the
// window's view, board and pen, and what it reports reaches the window.
#include "Helper.h"

#include "DrawScene.h"
#include "ItemEditing.h"
#include "ModalOnTop.h"
#include "PageSet.h"
#include "PageView.h"
#include "TextEntry.h"
#include "XMenu.h"

#include <QCursor>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>

const QList<DrawScene *> &Helper::pages() const
{
    return m_pages->pages();
}

int Helper::currentPage() const
{
    return m_pages->currentIndex();
}

DrawScene *Helper::currentScene() const
{
    return m_pages ? m_pages->current() : nullptr;
}

void Helper::addScene(int width, int height, int index, const QColor &background)
{
    m_pages->addScene(width, height, index, background);
}

void Helper::newPage()
{
    m_pages->newPage(size());
}

void Helper::clearAllScenes()
{
    // Whatever is being entered goes onto its page first: kept if the
    // teacher cancels, deleted with the page otherwise.
    m_pages->finishEntry();
    const int answer = ModalOnTop::ask(this, QMessageBox::Information, QStringLiteral("操作提示："),
                                       QStringLiteral("此操作将会删除您建立的全部画布！！\n\n确认要完成此操作吗？"),
                                       {QStringLiteral("确定"), QStringLiteral("取消")}, 0, 1,
                                       QStringLiteral("clearAllBox"));
    if (answer == 0)
        m_pages->clearAll(size());
    m_editing->hideEditBar();
    emit deleteUnlock();
}

void Helper::preparePage(DrawScene *page)
{
    const QString board = m_settings.text(SettingKey::bgColor);
    page->setTransparent((board == QLatin1String("transparent")));
    page->setBgColorName(board);
    page->setTrackSaveTime(m_settings.integer(SettingKey::trackSavetime));
    page->setBackgroundBrush(QBrush(page->sceneColor()));
}

void Helper::showPage(DrawScene *page, int index)
{
    // Nothing of the page left stays over the page shown: its edit bar and
    // its unlock buttons (which come back with it).
    if (m_editing)
        m_editing->showPage(page);
    m_view->setScene(page);
    m_view->show();
    // The pages a page key turns to next are painted while nothing happens.
    m_view->setNearPages({m_pages->pages().value(index - 1), m_pages->pages().value(index + 1)});
    if (m_menus)
        m_menus->setCurrentSceneId(index);
}

void Helper::connectPage(DrawScene *page)
{
    const auto textStyle = [this](int size) {
        QColor colour = m_editing->attributes().color;
        colour.setAlpha(m_tools->pen().alpha);
        return TextEntry::Style{size, colour, m_tools->pen().color};
    };
    connect(page, &DrawScene::startText, this,
            [this, page, textStyle] { m_text->start(page, textStyle(qMax(20, m_editing->attributes().size))); });
    connect(page, &DrawScene::editText, this, [this, page, textStyle] { m_text->edit(page, textStyle(m_editing->attributes().size)); });
    connect(page, &DrawScene::isMoveAtScene, this, [this, page] {
        refreshPageCursor(page);
        m_text->followPointer();
    });
    connect(page, &DrawScene::showRightMenu, this, &Helper::showRightMenuAt);
    // A shown note paper finishes its text.
    connect(page, &DrawScene::isClickRightButton, this, [this] {
        if (m_text->isOpen())
            m_text->finish();
        else
            showRightMenuAt(QCursor::pos());
    });
    m_editing->connectPage(page);
    connect(page, &DrawScene::sendKeyPressEvent, this, [this, page](QKeyEvent *event) { onSceneKeyPress(page, event); });

    connect(page, &DrawScene::mouseInfoEvent, this, [this] { m_tools->setEraser(false); });
    connect(page, &DrawScene::sendPenColor, this, [this](const QColor &color) {
        PenState pen = m_tools->pen();
        pen.color = color;
        m_tools->setPen(pen);
    });
    connect(page, &DrawScene::sendPendSize, this, [this](int size) {
        PenState pen = m_tools->pen();
        pen.size = size;
        m_tools->setPen(pen);
    });
    connect(page, &DrawScene::sendPenType, this, [this](const QString &name) {
        setPenType(name);
        applyPenToScene();
    });
    connect(page, &DrawScene::sendItemAttr, this, [this](int size, const QColor &color, int borderTypeNum) {
        ItemAttributes &attributes = m_editing->attributes();
        attributes.size = size;
        attributes.color = color;
        attributes.border = borderTypeNum;
        attributes.hollow = (size != 0);
        attributes.alpha = int(color.alphaF() * 255);
    });
    connect(page, &DrawScene::closePenTypeDialog, this, [this] {
        if (m_xMenu)
            emit m_xMenu->closeMyType(1);
        m_menus->hidePopOut();
        // A press on the page gives it the keyboard back from a menu that
        // took it as the pointer crossed it: the page keys act on it.
        if (isDrawing() && QGuiApplication::focusWindow() && !isActiveWindow())
            activateWindow();
    });

    connect(page, &DrawScene::prevPage, this, [this] { doAction(QStringLiteral("prevBtn")); });
    connect(page, &DrawScene::nextPage, this, [this] { doAction(QStringLiteral("nextBtn")); });
    connect(page, &DrawScene::recoverCursor, this, [this, page] { setPageCursor(page, mouseSize(), mouseType()); });
    connect(page, &DrawScene::finishDeleteItem, this, [this, page] {
        m_tools->setEraser(false);
        setPageCursor(page, mouseSize(), mouseType());
    });
    connect(page, &DrawScene::sendAngle, this, &Helper::showAngle);
}

void Helper::showAngle(double degrees, bool shown)
{
    if (!shown) {
        m_angleLabel.close();
        return;
    }
    const QPoint cursor = m_view->mapFromGlobal(QCursor::pos());
    m_angleLabel.move(cursor.x() + 15, cursor.y() - 15);
    m_angleLabel.setText(QStringLiteral("∠") + QString::number(degrees, 'f', 2) + QStringLiteral("°"));
    m_angleLabel.show();
}

void Helper::refreshPageCursor(DrawScene *page)
{
    // The eraser keeps its own cursor until the eraser ends.
    if (m_tools->isEraser())
        return;
    const int size = bigCursorShown() ? 1 : mouseSize();
    if (m_pageCursor == qMakePair(size, mouseType()))
        return;
    setPageCursor(page, size, mouseType());
}

void Helper::setPageCursor(DrawScene *page, int size, const QString &name)
{
    m_pageCursor = qMakePair(size, name);
    page->setToolCursor(size, name);
}
