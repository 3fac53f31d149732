#include "HotKeys.h"

#include "HelperSettings.h"
#include "QxtGlobalShortcut.h"

#include <QDebug>

HotKeys::HotKeys(const HelperSettings &settings, QObject *parent)
    : QObject(parent)
{
    for (const QString &name : HelperSettings::hotKeys()) {
        const QKeySequence sequence = settings.keySequence(name);
        if (sequence.isEmpty())
            continue;
        auto *shortcut = new QxtGlobalShortcut(this);
        if (!shortcut->setShortcut(sequence)) {
            m_taken << settings.text(name);
            delete shortcut;
            continue;
        }
        connect(shortcut, &QxtGlobalShortcut::activated, this, [this, name] { emit activated(name); });
        m_keys.append({name, shortcut, HelperSettings::staysOnInMouseMode(name)});
    }
}

bool HotKeys::isGrabbed(const QString &name) const
{
    for (const Key &key : m_keys) {
        if (key.name == name)
            return key.shortcut->isActive();
    }
    return false;
}

void HotKeys::enterMouseMode()
{
    m_drawing = false;
    for (const Key &key : qAsConst(m_keys)) {
        if (!key.onInMouseMode)
            key.shortcut->setEnabled(false);
    }
}

void HotKeys::enterDrawingMode()
{
    if (m_drawing)
        return;
    m_drawing = true;
    QStringList lost;
    for (const Key &key : qAsConst(m_keys)) {
        if (key.onInMouseMode)
            continue;
        key.shortcut->setEnabled(true);
        if (!key.shortcut->isActive())
            lost << key.shortcut->shortcut().toString();
    }
    if (!lost.isEmpty())
        qWarning().noquote() << "held by another program since mouse mode:" << lost.join(QStringLiteral(", "));
}
