#include "PinWidget.h"

#include "AnnotationToolBar.h"
#include "CanvasTools.h"
#include "ImageSaver.h"
#include "Toast.h"

#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>

namespace {

using Tool = AnnotationToolBar::Tool;

} // namespace

PinWidget::PinWidget(const QPixmap &picture, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_clean(picture)
    , m_canvas(picture)
    , m_working(picture)
    , m_toolBarEntryText(QStringLiteral("显示工具条"))
{
    setObjectName(QStringLiteral("pinWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(picture.size());
    loadDefaults();

    m_textEditor = new QTextEdit(this);
    m_textEditor->setObjectName(QStringLiteral("textEditor"));
    m_textEditor->hide();
    m_textEditor->setAcceptRichText(false);
    m_textEditor->setLineWrapMode(QTextEdit::NoWrap); // the lines it will be drawn with
    m_textEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setStyleSheet(
        QStringLiteral("QTextEdit { background: rgba(0,0,0,0); border: 1px dashed white; }"));
    m_textEditor->installEventFilter(this);
    connect(m_textEditor, &QTextEdit::textChanged, this, [this] {
        const QSizeF size = m_textEditor->document()->size();
        m_textEditor->resize(qMax(100, int(size.width()) + 10),
                             qMax(40, int(size.height()) + 10));
    });

    buildToolBar();
    connect(this, &PinWidget::saveImage, this, &PinWidget::savePicture);
    connect(this, &PinWidget::copyImage, this, &PinWidget::copyPicture);
}

void PinWidget::loadDefaults()
{
    const QSettings settings(QStringLiteral("LumoLumo"), QStringLiteral("ZudedorOvoz"));
    m_color = QColor(settings.value(QStringLiteral("defaultColor"), QStringLiteral("#FF0000"))
                         .toString());
    if (!m_color.isValid())
        m_color = Qt::red;
    m_width = settings.value(QStringLiteral("defaultWidth"), 4).toInt();
    if (m_width <= 0)
        m_width = 4;
}

void PinWidget::buildToolBar()
{
    m_toolBar = new AnnotationToolBar(AnnotationToolBar::Kind::Pin, this);
    m_toolBar->setPenWidth(m_width);
    refreshColor();
    connect(m_toolBar, &AnnotationToolBar::toolClicked, this, [this](int tool, bool clearAll) {
        commitText();
        if (clearAll) {
            snapshotState();
            m_items.clear();
            pushSnapshot();
            update();
        }
        m_tool = tool;
        if (tool == Tool::Step)
            m_stepCounter = 1;
    });
    connect(m_toolBar, &AnnotationToolBar::widthChosen, this, [this](int w) { m_width = w; });
    connect(m_toolBar, &AnnotationToolBar::colorClicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_color, this, QString());
        if (chosen.isValid()) {
            m_color = chosen;
            refreshColor();
        }
    });
    connect(m_toolBar, &AnnotationToolBar::undoClicked, this, &PinWidget::undo);
    connect(m_toolBar, &AnnotationToolBar::redoClicked, this, &PinWidget::redo);
    connect(m_toolBar, &AnnotationToolBar::saveClicked, this, &PinWidget::saveImage);
    connect(m_toolBar, &AnnotationToolBar::closeClicked, this, [this] {
        m_toolBar->hide();
        m_tool = Tool::Move;
        resize(m_clean.size());
    });
}

void PinWidget::refreshColor()
{
    m_toolBar->setPenColor(m_color);
    QPalette palette = m_textEditor->palette();
    palette.setBrush(QPalette::Text, m_color);
    m_textEditor->setPalette(palette);
}

void PinWidget::toggleToolBar()
{
    if (m_toolBar->isHidden()) {
        m_toolBar->adjustSize();
        // A pin smaller than the bar grows so that every tool stays reachable.
        resize(qMax(m_clean.width(), m_toolBar->width() + 2),
               qMax(m_clean.height(), m_toolBar->height() + 2));
        m_toolBar->move(width() - m_toolBar->width() - 1, height() - m_toolBar->height() - 1);
        m_toolBar->show();
        m_toolBar->raise();
        m_toolBarEntryText = QStringLiteral("隐藏工具条");
    } else {
        m_toolBar->hide();
        resize(m_clean.size());
        m_toolBarEntryText = QStringLiteral("显示工具条");
    }
}

QPixmap PinWidget::picture() const
{
    QImage image(m_clean.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, m_canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &item : m_items)
        item->paint(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

void PinWidget::savePicture()
{
    commitText();
    const QString proposed = QStringLiteral("lumo_")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                             + QStringLiteral(".png");
    ImageSaver::saveWithDialog(this, picture().toImage(), QStringLiteral("保存图片"), proposed,
                               QStringLiteral("Images (*.png);;Images (*.jpg)"));
}

void PinWidget::copyPicture()
{
    commitText();
    QGuiApplication::clipboard()->setPixmap(picture());
}

bool PinWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textEditor && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, &PinWidget::commitText);
    return QWidget::eventFilter(watched, event);
}

void PinWidget::snapshotState()
{
    m_snapshot = CanvasState{m_canvas, cloneItems(m_items)};
}

void PinWidget::pushSnapshot()
{
    m_history.push(m_snapshot);
}

void PinWidget::commitText()
{
    if (!m_textEditor->isVisible())
        return;
    const QString text = m_textEditor->toPlainText();
    m_textEditor->hide();
    if (!text.trimmed().isEmpty()) {
        auto item = QSharedPointer<TextItem>::create();
        item->text = text;
        item->color = m_color;
        item->width = m_width;
        item->font = m_textEditor->font();
        item->position = QPoint(m_textEditor->x() + 5,
                                m_textEditor->y() + QFontMetrics(item->font).ascent() + 5);
        snapshotState();
        m_items.append(item);
        pushSnapshot();
    }
    m_textEditor->clear();
    update();
}

void PinWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tool == Tool::Move) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        return;
    }
    commitText();
    m_start = m_end = event->pos();
    snapshotState();
    if (m_tool == Tool::Text) {
        m_textEditor->setFont(QFont(QStringLiteral("Arial"), m_width + 14, QFont::Bold));
        refreshColor();
        m_textEditor->setGeometry(m_start.x(), m_start.y(), 100, 40);
        m_textEditor->show();
        m_textEditor->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_drawing = true;
    m_working = m_canvas;
    switch (m_tool) {
    case Tool::Pen:
        m_lastPenPoint = m_start;
        m_lastPenWidth = m_width;
        m_straightPoints = {m_start};
        m_penPoints = {PenPoint{m_start, qreal(m_width)}};
        m_straightMode = false;
        break;
    case Tool::Step: {
        auto item = QSharedPointer<StepItem>::create();
        item->color = m_color;
        item->width = m_width;
        item->center = m_start;
        item->number = m_stepCounter++;
        m_items.append(item);
        pushSnapshot();
        m_drawing = false;
        update();
        break;
    }
    case Tool::Mosaic:
        applyMosaic(m_start);
        update();
        break;
    case Tool::Eraser:
        erase(m_start);
        update();
        break;
    default:
        break;
    }
}

void PinWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_dragging) {
        move(event->globalPos() - m_dragOffset);
        return;
    }
    if (!m_drawing)
        return;
    m_end = event->pos();
    if ((m_tool == Tool::Pen || m_tool == Tool::Arrow)
        && (event->modifiers() & Qt::ShiftModifier)) {
        if (qAbs(m_end.y() - m_start.y()) < qAbs(m_end.x() - m_start.x()))
            m_end.setY(m_start.y());
        else
            m_end.setX(m_start.x());
    }
    if (m_tool == Tool::Pen) {
        const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) {
            m_straightMode = true;
            if (mods & (Qt::ControlModifier | Qt::ShiftModifier))
                m_straightPoints = {m_start, m_end};
            else
                m_straightPoints = {m_end};
        } else {
            m_straightMode = false;
            addPenPoint(m_end);
        }
    } else if (m_tool == Tool::Mosaic) {
        applyMosaic(m_end);
    } else if (m_tool == Tool::Eraser) {
        erase(m_end);
    }
    update();
}

void PinWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    if (!m_drawing)
        return;
    m_drawing = false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (m_tool == Tool::Mosaic || m_tool == Tool::Eraser
        || (m_tool == Tool::Pen && !m_straightMode)) {
        m_canvas = m_working;
        pushSnapshot();
        update();
        return;
    }
    QSharedPointer<DrawItem> item;
    const QRect rect = QRect(m_start, m_end).normalized();
    if (m_tool == Tool::Pen) {
        auto line = QSharedPointer<LineItem>::create();
        line->start = m_start;
        line->end = m_end;
        line->dashed = mods & Qt::AltModifier;
        item = line;
    } else if (m_tool == Tool::Rect) {
        auto r = QSharedPointer<RectItem>::create();
        r->rect = rect;
        r->filled = mods & Qt::ControlModifier;
        item = r;
    } else if (m_tool == Tool::Ellipse) {
        auto c = QSharedPointer<CircleItem>::create();
        c->rect = rect;
        c->filled = mods & Qt::ControlModifier;
        item = c;
    } else if (m_tool == Tool::Arrow) {
        auto a = QSharedPointer<ArrowItem>::create();
        a->start = m_start;
        a->end = m_end;
        item = a;
    }
    if (!item)
        return;
    item->color = m_color;
    item->width = m_width;
    m_items.append(item);
    pushSnapshot();
    update();
}

void PinWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    close();
}

void PinWidget::addPenPoint(const QPointF &p)
{
    const qreal distance = QLineF(m_lastPenPoint, p).length();
    const qreal w = CanvasTools::pinPenWidth(m_penPoints.isEmpty(), distance, m_lastPenWidth,
                                             m_width);
    if (w < 0)
        return;
    m_lastPenWidth = w;
    paintPenStroke(m_lastPenPoint, p, w);
    m_lastPenPoint = p;
    m_penPoints.append(PenPoint{p, w});
}

void PinWidget::paintPenStroke(const QPointF &a, const QPointF &b, qreal w)
{
    QPainter painter(&m_working);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const int n = qMax(1, int(2 * QLineF(a, b).length()));
    for (int i = 0; i <= n; ++i)
        painter.drawEllipse(a + (b - a) * (qreal(i) / n), w / 2, w / 2);
}

void PinWidget::applyMosaic(const QPoint &p)
{
    const QRect block = CanvasTools::block(p, m_width * 2 + 10, m_clean.rect());
    CanvasTools::fillBlock(m_working, m_canvas, block);
}

void PinWidget::erase(const QPoint &p)
{
    const QRect block = CanvasTools::block(p, m_width * 4 + 10, m_clean.rect());
    CanvasTools::restoreBlock(m_working, m_clean, block);
    CanvasTools::eraseItems(m_items, p);
}

bool PinWidget::burnsIntoCanvas() const
{
    return m_drawing
           && (m_tool == Tool::Mosaic || m_tool == Tool::Eraser
               || (m_tool == Tool::Pen && !m_straightMode));
}

void PinWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, burnsIntoCanvas() ? m_working : m_canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &item : qAsConst(m_items))
        item->paint(&painter);
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    if (m_drawing) {
        if (m_tool == Tool::Pen && m_straightMode) {
            painter.setPen(QPen(QBrush(m_color), m_width,
                                (mods & Qt::AltModifier) ? Qt::DashLine : Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(QPolygon(m_straightPoints));
            return;
        }
        painter.setPen(QPen(QBrush(m_color), m_width, Qt::SolidLine, Qt::SquareCap,
                            Qt::BevelJoin));
        painter.setBrush((mods & Qt::ControlModifier) ? QBrush(m_color) : QBrush(Qt::NoBrush));
        const QRect rect = QRect(m_start, m_end).normalized();
        if (m_tool == Tool::Ellipse) {
            painter.drawEllipse(rect);
        } else if (m_tool == Tool::Rect) {
            painter.drawRect(rect);
        } else if (m_tool == Tool::Arrow) {
            ArrowItem arrow;
            arrow.color = m_color;
            arrow.width = m_width;
            arrow.start = m_start;
            arrow.end = m_end;
            arrow.paint(&painter);
        }
    }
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
        emit copyImage();
        showToast(QStringLiteral("图片复制成功！"), 1000);
        close();
    });
    connect(menu.addAction(QStringLiteral("保存图片")), &QAction::triggered, this,
            &PinWidget::saveImage);
    connect(menu.addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QWidget::close);
    menu.exec(QCursor::pos());
}

void PinWidget::undo()
{
    CanvasState current{m_canvas, m_items};
    if (m_history.undo(current)) {
        m_canvas = m_working = current.canvas;
        m_items = current.items;
        update();
    }
}

void PinWidget::redo()
{
    CanvasState current{m_canvas, m_items};
    if (m_history.redo(current)) {
        m_canvas = m_working = current.canvas;
        m_items = current.items;
        update();
    }
}
