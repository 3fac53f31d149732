#include "Helper.h"

#include "DesktopBackdrop.h"
#include "DrawScene.h"
#include "DrawToolRegistry.h"
#include "ModalOnTop.h"
#include "commands.h"
#include "NotePaper.h"
#include "PageSet.h"
#include "PenTypes.h"
#include "ShapeState.h"
#include "XMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

namespace {

// The size of a screen as the window takes it (right - left + 1 and
// bottom - top + 1 of its geometry).
QSize screenSize(const QScreen *screen)
{
    const QRect g = screen->geometry();
    return QSize(g.right() - g.left() + 1, g.bottom() - g.top() + 1);
}

QScreen *screenUnderCursor()
{
    const QPoint cursor = QCursor::pos();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(cursor))
            return screen;
    }
    return nullptr;
}

} // namespace

Helper::Helper(QWidget *parent)
    : QWidget(parent)
{
    initWindow();
    if (!m_built)
        return;
    connectMenu();
}

Helper::~Helper()
{
    delete m_xMenu;
    m_xMenu = nullptr;
    // The pages go while the window they report to is whole.
    delete m_pages;
    m_pages = nullptr;
}

void Helper::initWindow()
{
    if (QGuiApplication::screens().isEmpty()) {
        showNoScreenBox();
        return;
    }
    QScreen *screen = screenUnderCursor();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    resize(screenSize(screen));

    setWindowFlags(windowFlags() | Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_QuitOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);

    m_xMenu = new XMenu(this);
    m_notePaper = new NotePaper(this);
    m_backdrop = new DesktopBackdrop(this);
    connect(m_backdrop, &DesktopBackdrop::changed, this, qOverload<>(&QWidget::update));

    view = new QGraphicsView(this);
    view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    view->resize(size());
    view->setAttribute(Qt::WA_MouseTracking);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("background:transparent;border:0px;"));
    // Only what changed is repainted: a stroke's move must not repaint the page.
    view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // The wheel zooms the page; the view would otherwise scroll a zoomed page.
    view->viewport()->installEventFilter(this);

    angleLabel.setParent(view);
    angleLabel.setStyleSheet(QStringLiteral("font: bold italic 12px;color: #0007ff;"));
    angleLabel.resize(60, 20);
    angleLabel.hide();

    loadSettings();

    m_pages = new PageSet(this);
    connect(m_pages, &PageSet::pageAdded, this, [this](DrawScene *page) {
        preparePage(page);
        connectPage(page);
    });
    connect(m_pages, &PageSet::leaving, this, &Helper::endTextEntry);
    connect(m_pages, &PageSet::currentChanged, this, &Helper::showPage);
    newPage();

    // The horizontal menu sits centred on the bottom of the available area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    m_xMenu->move((view->width() - m_xMenu->width()) / 2,
                  available.bottom() - available.top() + 1 - m_xMenu->height());
    m_xMenu->setCurrentSceneId(currentPage());
    m_xMenu->show();

    clipboard = QGuiApplication::clipboard();
    initPointerAndPrograms();
    m_built = true;
    doAction(QStringLiteral("penBtn"));
}

void Helper::showNoScreenBox()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("操作提醒"), QStringLiteral("没有找到显示器"),
                    QMessageBox::Ok, this);
    execAboveWindow(&box);
}

void Helper::connectMenu()
{
    connect(m_xMenu, &XMenu::clearSceneList, this, &Helper::clearAllScenes);
    connect(m_xMenu, &XMenu::sendString, this, [this](const QString &name) {
        // Switching to the vertical menu comes with the other menu types.
        if (name == QLatin1String("mouseBtnTwo"))
            return;
        doAction(name);
    });
    connect(m_xMenu, &XMenu::sendPenType, this, [this](const QString &name) {
        m_pen.type = name;
        setPenType(name);
        applyPenToScene();
    });
    connect(m_xMenu, &XMenu::sendPenColor, this, [this](const QColor &color) {
        m_pen.color = color;
        applyPenToScene();
    });
    connect(m_xMenu, &XMenu::sendPenSize, this, [this](int size) {
        m_pen.size = size;
        applyPenToScene();
    });
}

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

void Helper::preparePage(DrawScene *page)
{
    const QString board = m_settings.text(QStringLiteral("_bgColor"));
    page->isTransparent = (board == QLatin1String("transparent"));
    page->bgColorName = board;
    handPenTo(page);
    page->trackSaveTime = m_settings.integer(QStringLiteral("_trackSavetime"));
    page->setBackgroundBrush(QBrush(page->sceneColor));
    page->view = view;
}

void Helper::showPage(DrawScene *page, int index)
{
    // The page shown draws with the pen the menus show, not with the pen
    // it had when it was left.
    handPenTo(page);
    view->setScene(page);
    view->show();
    if (m_settings.integer(QStringLiteral("currentMenuId")) == 0 && m_xMenu)
        m_xMenu->setCurrentSceneId(index);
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
    emit deleteUnlock();
}

void Helper::execAboveWindow(QDialog *dialog)
{
    ModalOnTop::exec(*dialog);
}

void Helper::connectPage(DrawScene *page)
{
    // Finished changes become undo commands; changes already on screen are
    // pushed with a first redo that does nothing.
    connect(page, &DrawScene::itemAdded, this, [page](QGraphicsItem *item) {
        page->undoStack->push(new AddShapeCommand(item, page));
    });
    connect(page, &DrawScene::itemResize, this, [page](QGraphicsItem *item, int handle, QPointF scale) {
        page->undoStack->push(new ResizeShapeCommand(item, handle, scale));
    });
    connect(page, &DrawScene::itemMoved, this, [page](QGraphicsItem *item, QPointF delta) {
        if (item)
            page->undoStack->push(new MoveShapeCommand(item, delta));
        else
            page->undoStack->push(new MoveShapeCommand(page, delta));
    });
    connect(page, &DrawScene::itemRotate, this, [page](QGraphicsItem *item, double oldAngle) {
        page->undoStack->push(new RotateShapeCommand(item, oldAngle));
    });
    connect(page, &DrawScene::deleteItem, this, [page] {
        if (!page->selectedItems().isEmpty())
            page->undoStack->push(new RemoveShapeCommand(page, 1));
    });
    connect(page, &DrawScene::itemControl, this,
            [page](QGraphicsItem *item, int handle, QPointF newPos, QPointF lastPos) {
                page->undoStack->push(new ControlShapeCommand(item, handle, newPos, lastPos));
            });
    connect(page, &DrawScene::startText, this, [this, page] { startText(page); });
    connect(page, &DrawScene::editText, this, [this, page] { editText(page); });
    connect(page, &DrawScene::isMoveAtScene, this, [this, page] {
        refreshPageCursor(page);
        notePaperCheck();
    });
    connect(page, &DrawScene::isClickRightButton, this, [this] {
        // The right-click menu comes with the menu handlers; a shown note
        // paper finishes its text.
        if (m_notePaper->isVisible())
            m_notePaper->finishText();
    });
    connect(page, &DrawScene::mouseInfoEvent, this, [this, page] {
        handPenTo(page);
        page->isEraser = false;
    });
    connect(page, &DrawScene::sendItemAttr, this, [this](int size, const QColor &color, int borderTypeNum) {
        itemAttrSize = size;
        itemAttrColor = color;
        itemAttrBorder = borderTypeNum;
        itemAttrHollow = (size != 0);
        itemAttrAlpha = int(color.alphaF() * 255);
    });
    connect(page, &DrawScene::sendPenColor, this, [this](const QColor &color) { m_pen.color = color; });
    connect(page, &DrawScene::sendPendSize, this, [this](int size) { m_pen.size = size; });
    connect(page, &DrawScene::sendPenType, this, [this](const QString &name) {
        m_pen.type = name;
        setPenType(name);
        applyPenToScene();
    });
    connect(page, &DrawScene::closePenTypeDialog, this, [this] {
        if (m_xMenu)
            emit m_xMenu->closeMyType(1);
    });
    connect(page, &DrawScene::prevPage, this, [this] { doAction(QStringLiteral("prevBtn")); });
    connect(page, &DrawScene::nextPage, this, [this] { doAction(QStringLiteral("nextBtn")); });
    connect(page, &DrawScene::recoverCursor, this, [this, page] { setPageCursor(page, mouseSize(), mouseType()); });
    connect(page, &DrawScene::finishDeleteItem, this, [this, page] {
        page->isEraser = false;
        setPageCursor(page, mouseSize(), mouseType());
    });
    connect(page, &DrawScene::sendAngle, this, [this](double num, bool a) {
        if (!a) {
            angleLabel.close();
            return;
        }
        const QPoint cursor = view->mapFromGlobal(QCursor::pos());
        angleLabel.move(cursor.x() + 15, cursor.y() - 15);
        angleLabel.setText(QStringLiteral("∠") + QString::number(num, 'f', 2) + QStringLiteral("°"));
        angleLabel.show();
    });
}

void Helper::refreshPageCursor(DrawScene *page)
{
    // The eraser keeps its own cursor until the eraser ends.
    if (page->isEraser)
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

void Helper::zoomView(qreal factor)
{
    const qreal mapped = view->transform().scale(factor, factor).mapRect(QRectF(0, 0, 1, 1)).width();
    if (mapped < 0.07 || mapped > 100)
        return;
    view->scale(factor, factor);
    zoom *= factor;
}

void Helper::zoomIn()
{
    zoomView(1 + zoomStep);
}

void Helper::zoomOut()
{
    zoomView(1 - zoomStep);
}

void Helper::scaleSelection(double step, double limit)
{
    DrawScene *page = currentScene();
    for (QGraphicsItem *item : page->selectedItems()) {
        const double scale = item->scale() + step;
        if ((step < 0 && scale < limit) || (step > 0 && scale > limit))
            break;
        item->setTransformOriginPoint(shapeFrameRect(item).center());
        item->setScale(scale);
        page->update();
    }
}

void Helper::wheelEvent(QWheelEvent *event)
{
    DrawScene *page = currentScene();
    if (!page)
        return;
    const int d = event->angleDelta().y();
    const bool nothingSelected = page->selectedItems().isEmpty();
    if (d <= 0) {
        if (nothingSelected)
            zoomView(1 + zoomStep);
        else
            scaleSelection(-0.1, 0.05);
    } else {
        if (nothingSelected)
            zoomView(1 - zoomStep);
        else
            scaleSelection(0.1, 10);
    }
}

bool Helper::eventFilter(QObject *watched, QEvent *event)
{
    if (view && watched == view->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Accepted, or the application would hand it on to the window too.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Helper::fitToScreenUnderCursor()
{
    if (QGuiApplication::screens().isEmpty()) {
        showNoScreenBox();
        return;
    }
    QScreen *screen = screenUnderCursor();
    if (!screen)
        return;
    const QSize wanted = screenSize(screen);
    if (size() != wanted)
        resize(wanted);
    if (view)
        view->resize(size());
    update();
}

void Helper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_built)
        fitToScreenUnderCursor();
}

void Helper::raiseMenus()
{
    // No window manager stacks the full-screen window (it bypasses it): the
    // menus must be raised above it each time it is shown, or they would
    // show through it but never get a click.
    if (m_xMenu && m_xMenu->isVisible())
        m_xMenu->raise();
    if (m_notePaper && m_notePaper->isVisible())
        m_notePaper->raise();
}

void Helper::paintEvent(QPaintEvent *)
{
    // Without a compositor the translucent window cannot show the desktop
    // through it; the picture taken as drawing mode began stands in for it.
    if (!m_backdrop || m_backdrop->picture().isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), m_backdrop->picture());
}

void Helper::setPen(const PenState &pen)
{
    m_pen = pen;
    applyPenToScene();
}

void Helper::handPenTo(DrawScene *page)
{
    page->pen = m_pen;
}

void Helper::loadSettings()
{
    m_settings.load();
    m_pen.type = m_settings.text(QStringLiteral("_penType"));
    m_pen.shapeId = PenTypes::penTypeInfo(m_pen.type).shapeId;
    m_pen.color = m_settings.colour(QStringLiteral("_penColor"));
    m_pen.size = m_settings.integer(QStringLiteral("_penSize"));
    m_pen.alpha = m_settings.integer(QStringLiteral("_penAlpha"));
    m_pen.hollow = m_settings.flag(QStringLiteral("_isHollow"));
    // A first start writes the hot keys out, for the teacher to edit.
    if (m_settings.lacksHotKeys())
        m_settings.save();
}

bool Helper::saveSettings()
{
    m_settings.setValue(QStringLiteral("_penType"), m_pen.type);
    m_settings.setValue(QStringLiteral("_penColor"), m_pen.color);
    m_settings.setValue(QStringLiteral("_penSize"), m_pen.size);
    m_settings.setValue(QStringLiteral("_penAlpha"), m_pen.alpha);
    m_settings.setValue(QStringLiteral("_isHollow"), m_pen.hollow);
    return m_settings.save();
}
