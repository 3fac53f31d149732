#include "TrayIcon.h"

#include "PanelResources.h"
#include "ResourcePicture.h"
#include "TrayFallback.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kBalloonMs = 500;
constexpr int kTrayHostCheckMs = 1000;

QString programTitle()
{
    return QCoreApplication::applicationName() + QCoreApplication::applicationVersion();
}

} // namespace

static void registerTrayResources()
{
    Q_INIT_RESOURCE(tray);
    initPanelResources();
}

TrayIcon::TrayIcon(QWidget *window)
    : QObject(window)
    , m_menu(new QMenu(window))
    , m_icon(new QSystemTrayIcon(window))
    , m_watch(new QTimer(this))
{
    static const bool registered = (registerTrayResources(), true);
    Q_UNUSED(registered);

    const QIcon logo = ResourcePicture::icon(QStringLiteral(":/res/style/logoBtn.png"));
    m_icon->setIcon(logo);
    m_icon->setToolTip(programTitle());

    struct MenuEntry
    {
        const char *text;
        const char *icon;
        Entry wanted;
    };
    const MenuEntry entries[] = {
        {"打开助手", ":/res/style/logoBtn.png", &TrayIcon::openWanted},
        {"截图助手", ":/res/style/cutBtn.png", &TrayIcon::shotWanted},
        {"功能设置", ":/res/style/settingBtn.png", &TrayIcon::settingWanted},
        {"退出软件", ":/res/style/close.png", &TrayIcon::exitWanted},
    };
    for (const MenuEntry &entry : entries) {
        auto *action = new QAction(ResourcePicture::icon(QLatin1String(entry.icon)), QString::fromUtf8(entry.text), m_icon);
        connect(action, &QAction::triggered, this, entry.wanted);
        m_menu->addAction(action);
    }
    m_icon->setContextMenu(m_menu);
    // A click or a double click: a StatusNotifier host (xfce4-panel, KDE
    // Plasma) reports either as an activation (Trigger) and never as a
    // double click; an XEmbed tray reports a double click after its first
    // click, by then the icon has gone.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (m_shown && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
            emit openWanted();
    });

    m_watch->setInterval(kTrayHostCheckMs);
    connect(m_watch, &QTimer::timeout, this, &TrayIcon::followTrayHost);
}

TrayIcon::~TrayIcon()
{
    delete m_fallback.data();
}

QWidget *TrayIcon::fallback() const
{
    return m_fallback.data();
}

void TrayIcon::show()
{
    m_shown = true;
    m_icon->show();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The key is named only where the program holds it.
        const QString wake = m_wakeKey.isEmpty() ? QString()
                                                 : QStringLiteral("你可以通过%1激活使用\n").arg(m_wakeKey);
        m_icon->showMessage(programTitle(),
                            QStringLiteral("是一款功能强大的线上课堂工具\n") + wake
                                + QStringLiteral("如果你觉得好用，请不要忘记分享！"),
                            QSystemTrayIcon::NoIcon, kBalloonMs);
    }
    followTrayHost();
    m_watch->start();
}

void TrayIcon::hide()
{
    m_shown = false;
    m_watch->stop();
    m_icon->hide();
    if (m_fallback)
        m_fallback->hide();
}

void TrayIcon::raiseFallback()
{
    if (m_fallback && m_fallback->isVisible())
        m_fallback->raise();
}

void TrayIcon::followTrayHost()
{
    // The icon shows by itself once a tray host takes it; the stand-in is
    // for the time there is none.
    const bool hostRuns = QSystemTrayIcon::isSystemTrayAvailable();
    if (hostRuns || !m_shown) {
        if (m_fallback)
            m_fallback->hide();
        return;
    }
    if (!m_fallback) {
        m_fallback = new TrayFallback(m_icon->icon(), m_icon->toolTip());
        connect(m_fallback, &TrayFallback::clicked, this, &TrayIcon::openWanted);
        connect(m_fallback, &TrayFallback::menuWanted, m_menu, [this](const QPoint &at) { m_menu->popup(at); });
    }
    if (!m_fallback->isVisible()) {
        m_fallback->showInCorner();
        m_fallback->raise();
    }
}
