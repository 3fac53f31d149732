/*
 * Builds the horizontal bar of annotation controls and turns each click into a signal; its owner
 * does the actual work. The constructor lays out, in order: one button per ToolKinds row, the
 * width list, the colour button and a separator. Then come undo and redo, the capture-only pin,
 * text and long-shot buttons, save, the capture-only copy and settings buttons, and close. The
 * Kind decides which commands appear and which style sheet applies. Tool buttons pass through
 * onToolButton, which uses a process-wide timestamp to spot a second quick click on a clearing
 * tool. setPenWidth and setPenColor let the owner mirror its state into the bar without the bar
 * emitting it back.
 */
#include "AnnotationToolBar.h"

#include "ToolIcons.h"
#include "tools/ToolKinds.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Shared by every tool bar of the process: two clicks on any button of a
// tool that clears (the eraser's) within the double-click interval clear
// the drawing.
qint64 lastClearingClick = 0;

} // namespace

AnnotationToolBar::AnnotationToolBar(Kind kind, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("toolBar"));
    // A plain QWidget subclass paints no style-sheet background or border unless this attribute is
    // set, so without it the grey panel and rounded frame of the rules below would not show.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);

    // One button per ToolKinds row, in the table's order; the row's id becomes both the button's
    // name "tool<id>" and the value toolClicked reports.
    for (const ToolKinds::Row &row : ToolKinds::all())
        createToolButton(toolIcon(QString::fromLatin1(row.icon)), row.id)->setToolTip(QString::fromUtf8(row.toolTip));

    m_width = new QComboBox(this);
    m_width->setObjectName(QStringLiteral("widthCombo"));
    m_width->setFixedWidth(42);
    m_width->setFocusPolicy(Qt::NoFocus);
    m_width->setToolTip(QStringLiteral("选择画笔粗细"));
    // Each entry carries its width as int data, so widthChosen emits the number and setPenWidth
    // can find an entry with findData instead of parsing "12px".
    for (int w : {2, 4, 6, 8, 12, 15})
        m_width->addItem(QStringLiteral("%1px").arg(w), w);
    // Narrow enough for the bar, wide enough for "12px"; the open list is as
    // wide as its entries and marks the hovered one in the system's colours.
    // Its entries are drawn as styled items: the menu-like entries the list
    // has by default take the bar's rule for every widget, which covers the
    // entry in use with a blank framed box.
    m_width->setStyleSheet(QStringLiteral(
        "QComboBox { border: 1px solid gray; border-radius: 3px; padding: 1px 0px 1px 2px; "
        "background: white; font-size: 12px;}QComboBox::drop-down { border: none; width: 8px; }"
        "QComboBox QAbstractItemView { min-width: 52px; background: white; color: black; "
        "selection-background-color: #0078D4; selection-color: white; }"
        "QComboBox QAbstractItemView::item { border: none; padding: 2px 3px; background: white; color: black; }"
        "QComboBox QAbstractItemView::item:selected { background: #0078D4; color: white; }"));
    m_width->setItemDelegate(new QStyledItemDelegate(m_width));
    layout->addWidget(m_width);
    // currentIndexChanged also fires with -1, for example when setPenWidth is given a width with
    // no entry; the guard keeps that from emitting a width of 0.
    connect(m_width, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0)
            emit widthChosen(m_width->itemData(i).toInt());
    });

    // Kept in m_color so setPenColor can later replace its palette icon with a swatch of the
    // chosen colour.
    m_color = addButton(QStringLiteral("palette"), QStringLiteral("选择画笔颜色"),
                        QStringLiteral("colorButton"));
    connect(m_color, &QPushButton::clicked, this, &AnnotationToolBar::colorClicked);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    layout->addWidget(line);

    connect(addButton(QStringLiteral("undo"), QStringLiteral("撤消(Ctrl+Z)"),
                      QStringLiteral("undoButton")),
            &QPushButton::clicked, this, &AnnotationToolBar::undoClicked);
    connect(addButton(QStringLiteral("redo"), QStringLiteral("重做(Ctrl+Y)"),
                      QStringLiteral("redoButton")),
            &QPushButton::clicked, this, &AnnotationToolBar::redoClicked);

    // Pin, text recognition and long shot exist only on the capture bar; a pin's bar goes straight
    // from redo to save and then close.
    if (kind == Kind::Capture) {
        connect(addButton(QStringLiteral("nail"), QStringLiteral("在屏幕上钉住当前截图"),
                          QStringLiteral("pinButton")),
                &QPushButton::clicked, this, &AnnotationToolBar::pinClicked);
        connect(addButton(QStringLiteral("ocr"), QStringLiteral("提取选中区域文字"),
                          QStringLiteral("ocrButton")),
                &QPushButton::clicked, this, &AnnotationToolBar::ocrClicked);
        connect(addButton(QStringLiteral("longshot"), QStringLiteral("长截图(Alt+S)"),
                          QStringLiteral("longShotButton")),
                &QPushButton::clicked, this, &AnnotationToolBar::longShotClicked);
    }
    connect(addButton(QStringLiteral("save"), QStringLiteral("保存为图片"),
                      QStringLiteral("saveButton")),
            &QPushButton::clicked, this, &AnnotationToolBar::saveClicked);
    if (kind == Kind::Capture) {
        connect(addButton(QStringLiteral("copy"), QStringLiteral("复制截图(Ctrl+C)"),
                          QStringLiteral("copyButton")),
                &QPushButton::clicked, this, &AnnotationToolBar::copyClicked);
        // The settings button has no tool tip and, unlike every other button made through
        // addButton, takes keyboard focus.
        QPushButton *settings =
            addButton(QStringLiteral("setting"), QString(), QStringLiteral("settingsButton"));
        settings->setFocusPolicy(Qt::StrongFocus);
        connect(settings, &QPushButton::clicked, this, &AnnotationToolBar::settingsClicked);
        connect(addButton(QStringLiteral("close"), QStringLiteral("退出当前截图(Esc)"),
                          QStringLiteral("closeButton")),
                &QPushButton::clicked, this, &AnnotationToolBar::closeClicked);
        // The QWidget rule reaches every child of the bar, the width list included; the list's own
        // sheet overrides it for that widget.
        setStyleSheet(QStringLiteral(
            "QWidget { background-color: #f0f0f0; border-radius: 5px; border: 1px solid "
            "gray;font-size: 12px; }QPushButton { border: none; padding: 2px; font-weight: "
            "bold; font-size: 16px; }QPushButton:hover { background-color: #dcdcdc; "
            "border-radius: 3px; }"));
    } else {
        connect(addButton(QStringLiteral("close"), QString(), QStringLiteral("closeButton")),
                &QPushButton::clicked, this, &AnnotationToolBar::closeClicked);
        setStyleSheet(QStringLiteral(
            "QWidget { background-color: #f0f0f0; border-radius: 5px; border: 1px solid gray; "
            "} QPushButton { border: none; padding: 4px; font-weight: bold; } "
            "QPushButton:hover { background-color: #dcdcdc; border-radius: 3px; }"));
    }
    // The bar starts hidden; the owner sizes, places and shows it once there is something to
    // annotate.
    hide();
}

// Every command button is icon-only and takes no focus, so a click never moves the keyboard focus
// away from the window that holds it.
QPushButton *AnnotationToolBar::addButton(const QString &icon, const QString &toolTip,
                                          const QString &name)
{
    auto *b = new QPushButton(toolIcon(icon), QString(), this);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(b);
    return b;
}

QPushButton *AnnotationToolBar::createToolButton(const QIcon &icon, int id)
{
    auto *b = new QPushButton(icon, QString(), this);
    // The "tool<id>" name is what button() and other code use to find a tool's button.
    b->setObjectName(QStringLiteral("tool%1").arg(id));
    b->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, id] { onToolButton(id); });
    return b;
}

QPushButton *AnnotationToolBar::button(const QString &name) const
{
    // findChild searches all descendants and returns nullptr when no button has this name.
    return findChild<QPushButton *>(name);
}

// For a clearing tool, each click either starts or completes a pair. Worked example with a 400 ms
// interval: a click at t=1000 stores 1000; a click at t=1300 gives 300 < 400, so clearAll is true
// and the stamp resets to 0. A click at t=1500 instead gives 500, so it just stores 1500. The
// stamp is shared by every bar and clearing tool.
void AnnotationToolBar::onToolButton(int tool)
{
    bool clearAll = false;
    // An id with no row is still reported, only never as a clearing click.
    const ToolKinds::Row *row = ToolKinds::find(tool);
    if (row && row->secondClickClears) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - lastClearingClick < QApplication::doubleClickInterval()) {
            clearAll = true;
            // Resetting to 0 makes a third quick click start a new pair instead of clearing again.
            lastClearingClick = 0;
        } else {
            lastClearingClick = now;
        }
    }
    emit toolClicked(tool, clearAll);
}

void AnnotationToolBar::setPenWidth(int width)
{
    // The blocker keeps the owner's own width change from coming back as widthChosen; an unknown
    // width gives index -1 and leaves no entry shown.
    const QSignalBlocker block(m_width);
    m_width->setCurrentIndex(m_width->findData(width));
}

void AnnotationToolBar::setPenColor(const QColor &color)
{
    // The button's icon becomes a 16×16 square of the colour with a grey outline, so the bar
    // always shows the colour in use.
    QPixmap swatch(16, 16);
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 14, 14);
    // The painter is ended before the pixmap becomes an icon, so the icon holds the finished
    // outline.
    painter.end();
    m_color->setIcon(QIcon(swatch));
}
