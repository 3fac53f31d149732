/*
 * A frameless, always-on-top tool window shows a captured picture that can be drawn on, dragged,
 * saved, copied and closed. An AnnotationLayer holds the picture, the drawn items, the tool and
 * the text being typed. Mouse events go to the layer unless the Move tool is active, in which case
 * a left drag moves the window. Painting goes through WindowOutline with paintContent and the
 * visible children. Saving and copying run through the widget's own saveImage and copyImage
 * signals, and each first commits any pending text.
 */
#include "PinWidget.h"

#include "AnnotationLayer.h"
#include "AnnotationToolBar.h"
#include "DialogAbove.h"
#include "ImageSaver.h"
#include "Toast.h"
#include "ToolKinds.h"
#include "WindowOutline.h"

#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTextEdit>

namespace {

namespace Tool = ToolKinds;

ToolEvent toolEvent(const QMouseEvent *event)
{
    return ToolEvent{event->localPos(), event->modifiers(), -1};
}

} // namespace

PinWidget::PinWidget(const QPixmap &picture, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_pictureSize(picture.size() / picture.devicePixelRatio())
    , m_toolBarEntryText(QStringLiteral("显示工具条"))
{
    setObjectName(QStringLiteral("pinWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The parts of the window left unpainted stay transparent rather than filled.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(m_pictureSize);

    m_outline = new WindowOutline(this);
    m_layer = new AnnotationLayer(AnnotationTool::Surface::Pin, this);
    m_layer->setPicture(picture);
    m_layer->setRegion(QRect(QPoint(), m_pictureSize));
    // A null area from the layer means the whole window needs repainting; otherwise only that area
    // is repainted.
    connect(m_layer, &AnnotationLayer::changed, this, [this](const QRect &area) {
        if (area.isNull())
            update();
        else
            update(area);
    });
    // Where the window is cut to its drawing, the text being typed is part of it.
    connect(m_layer->textEditor(), &QTextEdit::textChanged, this, [this] { update(); });
    loadDefaults();
    buildToolBar();
    connect(this, &PinWidget::saveImage, this, &PinWidget::savePicture);
    connect(this, &PinWidget::copyImage, this, &PinWidget::copyPicture);
}

const DrawItemList &PinWidget::items() const
{
    return m_layer->items();
}

const QPixmap &PinWidget::canvas() const
{
    return m_layer->canvas();
}

QTextEdit *PinWidget::textEditor() const
{
    return m_layer->textEditor();
}

int PinWidget::tool() const
{
    return m_layer->toolId();
}

const UndoHistory &PinWidget::history() const
{
    return m_layer->history();
}

void PinWidget::loadDefaults()
{
    const QSettings settings(QStringLiteral("LumoLumo"), QStringLiteral("ZudedorOvoz"));
    QColor colour(settings.value(QStringLiteral("defaultColor"), QStringLiteral("#FF0000")).toString());
    // A stored colour that does not parse falls back to red, and a stored width of zero or less
    // falls back to 4.
    if (!colour.isValid())
        colour = Qt::red;
    int width = settings.value(QStringLiteral("defaultWidth"), 4).toInt();
    if (width <= 0)
        width = 4;
    m_layer->setColor(colour);
    m_layer->setWidth(width);
}

void PinWidget::buildToolBar()
{
    m_toolBar = new AnnotationToolBar(AnnotationToolBar::Kind::Pin, this);
    m_toolBar->setPenWidth(m_layer->width());
    refreshColor();
    connect(m_toolBar, &AnnotationToolBar::toolClicked, this, [this](int tool, bool clearAll) {
        // Any text being typed becomes an item before the tool changes or everything is cleared.
        m_layer->commitText();
        if (clearAll)
            m_layer->clearAll(false);
        m_layer->chooseTool(tool);
    });
    connect(m_toolBar, &AnnotationToolBar::widthChosen, m_layer, &AnnotationLayer::setWidth);
    connect(m_toolBar, &AnnotationToolBar::colorClicked, this, [this] {
        QColorDialog dialog(m_layer->color(), this);
        if (DialogAbove::exec(dialog) != QDialog::Accepted)
            return;
        const QColor chosen = dialog.selectedColor();
        if (chosen.isValid()) {
            m_layer->setColor(chosen);
            refreshColor();
        }
    });
    connect(m_toolBar, &AnnotationToolBar::undoClicked, this, &PinWidget::undo);
    connect(m_toolBar, &AnnotationToolBar::redoClicked, this, &PinWidget::redo);
    connect(m_toolBar, &AnnotationToolBar::saveClicked, this, &PinWidget::saveImage);
    // Closing the bar returns to the Move tool, so a left drag moves the window again, and the
    // window shrinks back to the picture's size.
    connect(m_toolBar, &AnnotationToolBar::closeClicked, this, [this] {
        m_toolBar->hide();
        m_layer->setToolId(Tool::Move);
        resize(m_pictureSize);
    });
}

void PinWidget::refreshColor()
{
    m_toolBar->setPenColor(m_layer->color());
}

void PinWidget::toggleToolBar()
{
    if (m_toolBar->isHidden()) {
        m_toolBar->adjustSize();
        // A pin smaller than the bar grows so that every tool stays reachable.
        resize(qMax(m_pictureSize.width(), m_toolBar->width() + 2),
               qMax(m_pictureSize.height(), m_toolBar->height() + 2));
        // The bar sits 1 pixel in from the bottom right. For a 50×40 picture and a 300×30 bar, the
        // window becomes 302×40 and the bar goes to (1, 9).
        m_toolBar->move(width() - m_toolBar->width() - 1, height() - m_toolBar->height() - 1);
        m_toolBar->show();
        m_toolBar->raise();
        // The context menu's entry reads from this text, so it always offers the opposite of the
        // bar's current state.
        m_toolBarEntryText = QStringLiteral("隐藏工具条");
    } else {
        m_toolBar->hide();
        resize(m_pictureSize);
        m_toolBarEntryText = QStringLiteral("显示工具条");
    }
}

QPixmap PinWidget::picture() const
{
    // Unlike paintContent, this uses the full canvas and leaves out the tool's preview, giving the
    // picture as saved or copied.
    const QPixmap &canvas = m_layer->canvas();
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(canvas.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    m_layer->paintItems(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

void PinWidget::savePicture()
{
    // Commits the text being typed so that it is part of the saved picture.
    m_layer->commitText();
    // The proposed name carries the local time to the second, with .png as its suffix.
    const QString proposed = QStringLiteral("lumo_")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                             + QStringLiteral(".png");
    ImageSaver::saveWithDialog(this, picture().toImage(), QStringLiteral("保存图片"), proposed,
                               QStringLiteral("Images (*.png);;Images (*.jpg)"));
}

void PinWidget::copyPicture()
{
    m_layer->commitText();
    QGuiApplication::clipboard()->setPixmap(picture());
}

void PinWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_layer->toolId() == Tool::Move) {
        m_dragging = true;
        // The offset from the frame's top left keeps the window under the cursor at the grab point
        // while it is dragged.
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        return;
    }
    // Commits any open text before a new press, so the press starts a fresh item.
    m_layer->commitText();
    m_layer->press(toolEvent(event));
}

void PinWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragging) {
        move(event->globalPos() - m_dragOffset);
        return;
    }
    m_layer->move(toolEvent(event));
}

void PinWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    m_layer->release(toolEvent(event));
}

void PinWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    // WA_DeleteOnClose makes closing also delete the pin.
    close();
}

void PinWidget::paintContent(QPainter *painter) const
{
    painter->drawPixmap(0, 0, m_layer->shownCanvas());
    painter->setRenderHint(QPainter::Antialiasing);
    m_layer->paintItems(painter);
    m_layer->paintPreview(painter);
}

void PinWidget::showEvent(QShowEvent *event)
{
    // The outline gets its painter and the visible children before the window first appears.
    m_outline->prepare([this](QPainter *painter) { paintContent(painter); }, shownChildren());
    QWidget::showEvent(event);
}

WindowOutline::Children PinWidget::shownChildren() const
{
    WindowOutline::Children children;
    // isVisibleTo checks visibility relative to the pin, so it works while the pin itself is not
    // yet shown, as in showEvent.
    if (m_toolBar->isVisibleTo(this)) {
        children.kept = m_toolBar->geometry();
        children.fill = m_toolBar->palette().color(QPalette::Window);
    }
    QTextEdit *editor = m_layer->textEditor();
    if (editor->isVisibleTo(this)) {
        children.drawn = [editor](QPainter *painter) {
            // Without DrawWindowBackground only the editor's content is rendered, at its place in
            // the pin.
            editor->render(painter, editor->pos(), QRegion(), QWidget::DrawChildren);
        };
    }
    return children;
}

void PinWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_outline->paint(&painter, event->rect(), [this](QPainter *p) { paintContent(p); },
                     shownChildren());
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint dashed border is drawn over the content; the rectangle ends at width()−2 and
    // height()−2 so the line stays inside the window.
    painter.setPen(QPen(QColor(150, 150, 150, 100), 1, Qt::DashLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

void PinWidget::contextMenuEvent(QContextMenuEvent *)
{
    QMenu menu;
    connect(menu.addAction(m_toolBarEntryText), &QAction::triggered, this,
            &PinWidget::toggleToolBar);
    connect(menu.addAction(QStringLiteral("复制图片")), &QAction::triggered, this, [this] {
        // Copying also shows a short notice and closes the pin.
        emit copyImage();
        showToast(QStringLiteral("图片复制成功！"), 1000);
        close();
    });
    connect(menu.addAction(QStringLiteral("保存图片")), &QAction::triggered, this,
            &PinWidget::saveImage);
    connect(menu.addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QWidget::close);
    // The menu runs modally at the cursor; the connected actions act on this pin.
    menu.exec(QCursor::pos());
}

void PinWidget::undo()
{
    m_layer->undo();
}

void PinWidget::redo()
{
    m_layer->redo();
}
