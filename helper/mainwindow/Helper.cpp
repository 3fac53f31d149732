#include "Helper.h"

#include "DrawScene.h"
#include "ItemEditing.h"
#include "PageView.h"
#include "DialogAbove.h"
#include "ModeSwitch.h"
#include "NotePaper.h"
#include "PageSet.h"
#include "PenTypes.h"
#include "ShapeState.h"
#include "ScreenFit.h"
#include "SiblingPrograms.h"
#include "WindowStacking.h"
#include "TextEntry.h"
#include "XMenu.h"
#include "myPenType.h"
#include "touchPanel.h"

#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

namespace {

// How long the menu waits at start for the page to get the keyboard.
constexpr int kMenuWaitMs = 3000;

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
    // Every dialog, box and window of the program opens whole on its screen.
    ScreenFit::watchApplication();
    initWindow();
    if (!m_built)
        return;
    connectMenu();
    initShortcut();
    nameMouseModeKey();
    // However the program ends, the settings are written.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Helper::saveSettings);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { saveSettings(); });
    showAtStart();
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

    // A managed window over the whole screen, kept above other programs'
    // windows:
    // every window manager then stacks the suite's own windows (made
    // transient for it) above it and the rest below it (PageStacking).
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);

    m_tools = new DrawToolRegistry(this);
    initActions();
    m_stacking = new PageStacking(this, SiblingPrograms::programNames());
    m_menus = new MainMenus(this, m_tools);
    m_xMenu = m_menus->xMenu();
    createView();

    m_mode = new ModeSwitch(this, m_view, m_stacking);
    connect(m_mode, &ModeSwitch::windowShown, this, &Helper::raiseMenus);
    connect(m_mode, &ModeSwitch::backdropChanged, this, [this] {
        m_view->setBackdrop(m_mode->backdrop());
        update();
    });
    m_stacking->keepAbove([this] { return windowsAbovePage(); });
    m_text = new TextEntry(this, m_view, this);
    connect(m_text, &TextEntry::committed, this, [this](int size, const QColor &colour) {
        ItemAttributes &attributes = m_editing->attributes();
        attributes.size = size;
        attributes.color = colour;
    });

    loadSettings();

    m_pages = new PageSet(m_tools, this);
    m_editing = new ItemEditing(this, m_view, m_pages);
    connect(m_pages, &PageSet::pageAdded, this, [this](DrawScene *page) {
        preparePage(page);
        connectPage(page);
    });
    connect(m_pages, &PageSet::leaving, m_text, &TextEntry::finish);
    connect(m_pages, &PageSet::currentChanged, this, &Helper::showPage);
    newPage();
    initRightMenu();

    initPointerAndPrograms();
    initTray();
    m_built = true;
}

void Helper::showAtStart()
{
    // A teacher types as soon as anything of the program shows: by then
    // every hot key is held (initShortcut), and the page is on the screen
    // with the keyboard before the menu comes up above it.
    doAction(QStringLiteral("penBtn"));
    const int type = m_settings.integer(SettingKey::currentMenuId);
    if (isActiveWindow() || !WindowStacking::hasWindowManager()) {
        setMenuType(type);
        return;
    }
    // A window manager maps the page and hands it the keyboard a moment
    // later; one that keeps the keyboard elsewhere still gets the menu.
    auto *wait = new QTimer(this);
    wait->setSingleShot(true);
    const auto shown = std::make_shared<bool>(false);
    const auto showMenu = [this, wait, type, shown] {
        if (*shown)
            return;
        *shown = true;
        wait->deleteLater();
        setMenuType(type);
    };
    connect(wait, &QTimer::timeout, this, showMenu);
    connect(qApp, &QGuiApplication::focusWindowChanged, wait, [this, showMenu](QWindow *focus) {
        if (focus && focus == windowHandle())
            showMenu();
    });
    wait->start(kMenuWaitMs);
}

void Helper::createView()
{
    m_view = new PageView(this);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    m_view->resize(size());
    m_view->setAttribute(Qt::WA_MouseTracking);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setStyleSheet(QStringLiteral("background:transparent;border:0px;"));
    // Only what changed is repainted: a stroke's move must not repaint the page.
    m_view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // The wheel zooms the page; the view would otherwise scroll a zoomed page.
    m_view->viewport()->installEventFilter(this);

    m_angleLabel.setParent(m_view);
    m_angleLabel.setStyleSheet(QStringLiteral("font: bold italic 12px;color: #0007ff;"));
    m_angleLabel.resize(60, 20);
    m_angleLabel.hide();
}

void Helper::showNoScreenBox()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("操作提醒"), QStringLiteral("没有找到显示器"),
                    QMessageBox::Ok, this);
    execAboveWindow(&box);
}

void Helper::execAboveWindow(QDialog *dialog)
{
    DialogAbove::exec(*dialog);
}

void Helper::raiseMenus()
{
    m_stacking->placeAbove();
}

QList<QWidget *> Helper::windowsAbovePage() const
{
    // The menus and panels bypass the window manager, which stacks the
    // page among its own windows: they stay directly above the page, under
    // any window the manager stacks above it (a dialog, a sibling program).
    QList<QWidget *> above;
    if (m_menus)
        above += m_menus->shownMenus();
    if (m_editing)
        above += m_editing->shownPanels();
    // An open pen-type picker stays usable above its menu.
    for (myPenType *picker : findChildren<myPenType *>()) {
        if (picker->isVisible())
            above << picker;
    }
    if (m_touchPanel)
        above << m_touchPanel;
    if (m_text && m_text->isOpen())
        above << m_text->notePaper();
    return above;
}

NotePaper *Helper::notePaper() const
{
    return m_text->notePaper();
}

void Helper::loadSettings()
{
    m_settings.load();
    PenState pen;
    pen.type = m_settings.text(SettingKey::penType);
    pen.shapeId = PenTypes::penTypeInfo(pen.type).shapeId;
    pen.color = m_settings.colour(SettingKey::penColor);
    pen.size = m_settings.integer(SettingKey::penSize);
    pen.alpha = m_settings.integer(SettingKey::penAlpha);
    pen.hollow = m_settings.flag(SettingKey::isHollow);
    m_tools->setPen(pen);
    // A first start writes the hot keys out, for the teacher to edit.
    if (m_settings.lacksHotKeys())
        m_settings.save();
}

bool Helper::saveSettings()
{
    const PenState &pen = m_tools->pen();
    m_settings.setValue(SettingKey::penType, pen.type);
    m_settings.setValue(SettingKey::penColor, pen.color);
    m_settings.setValue(SettingKey::penSize, pen.size);
    m_settings.setValue(SettingKey::penAlpha, pen.alpha);
    m_settings.setValue(SettingKey::isHollow, pen.hollow);
    return m_settings.save();
}

void Helper::zoomView(qreal factor)
{
    const qreal mapped = m_view->transform().scale(factor, factor).mapRect(QRectF(0, 0, 1, 1)).width();
    if (mapped < 0.07 || mapped > 100)
        return;
    m_view->scale(factor, factor);
    m_zoom *= factor;
}

void Helper::zoomIn()
{
    zoomView(1 + m_zoomStep);
}

void Helper::zoomOut()
{
    zoomView(1 - m_zoomStep);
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
            zoomIn();
        else
            scaleSelection(-0.1, 0.05);
    } else {
        if (nothingSelected)
            zoomOut();
        else
            scaleSelection(0.1, 10);
    }
}

bool Helper::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Wheel) {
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
    if (m_view)
        m_view->resize(size());
    update();
}

void Helper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_built)
        fitToScreenUnderCursor();
}

void Helper::paintEvent(QPaintEvent *event)
{
    // Without a compositor the translucent window cannot show the desktop
    // through it; the picture taken as drawing mode began stands in for it,
    // under the page where the page's view covers the window.
    if (!m_mode || m_mode->backdrop().isNull()
        || (m_view->showsBackdrop() && m_view->geometry().contains(event->rect())))
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), m_mode->backdrop());
}
