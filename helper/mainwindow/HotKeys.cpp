/*
 * Grabs the global hot keys named in the settings and reports each press as activated(name). A key
 * with an empty sequence is skipped, and one that cannot be grabbed at start is dropped, with its
 * sequence kept in m_taken. Mouse mode releases every key not marked to stay on in it. Drawing
 * mode grabs those keys back and reports through takenMeanwhile the sequences another program took
 * in the meantime.
 */
#include "HotKeys.h"

#include "HelperSettings.h"
#include "QxtGlobalShortcut.h"

HotKeys::HotKeys(const HelperSettings &settings, QObject *parent)
    : QObject(parent)
{
    QVector<QxtGlobalShortcut *> shortcuts;
    QVector<QKeySequence> sequences;
    QStringList names;
    for (const QString &name : HelperSettings::hotKeys()) {
        const QKeySequence sequence = settings.keySequence(name);
        if (sequence.isEmpty())
            continue;
        shortcuts << new QxtGlobalShortcut(this);
        sequences << sequence;
        names << name;
    }
    // All at once: one wait for the X server instead of one per key.
    const QVector<bool> grabbed = QxtGlobalShortcut::setShortcuts(shortcuts, sequences);
    for (int i = 0; i < shortcuts.size(); ++i) {
        const QString &name = names[i];
        // grabbed matches shortcuts index for index, so names[i] still names the shortcut at i.
        if (!grabbed[i]) {
            m_taken << settings.hotKey(name);
            delete shortcuts[i];
            continue;
        }
        connect(shortcuts[i], &QxtGlobalShortcut::activated, this, [this, name] { emit activated(name); });
        m_keys.append({name, shortcuts[i], HelperSettings::staysOnInMouseMode(name)});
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
    QxtGlobalShortcut::setEnabled(drawingKeys(), false);
}

void HotKeys::enterDrawingMode()
{
    // A second call in a row grabs nothing again and reports nothing new.
    if (m_drawing)
        return;
    m_drawing = true;
    const QVector<QxtGlobalShortcut *> keys = drawingKeys();
    QxtGlobalShortcut::setEnabled(keys, true);
    QStringList lost;
    for (const QxtGlobalShortcut *key : keys) {
        const QString sequence = key->shortcut().toString();
        // Each lost sequence is told once: it stays in m_toldLost until it is grabbed again, and a
        // sequence already taken at start is never told.
        if (key->isActive())
            m_toldLost.removeAll(sequence);
        else if (!m_toldLost.contains(sequence) && !m_taken.contains(sequence))
            lost << sequence;
    }
    if (lost.isEmpty())
        return;
    m_toldLost << lost;
    emit takenMeanwhile(lost);
}

QVector<QxtGlobalShortcut *> HotKeys::drawingKeys() const
{
    QVector<QxtGlobalShortcut *> keys;
    for (const Key &key : m_keys) {
        if (!key.onInMouseMode)
            keys << key.shortcut;
    }
    return keys;
}
