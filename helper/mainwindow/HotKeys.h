#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class HelperSettings;
class QxtGlobalShortcut;

// The window's global hot keys: one per key of helper.ini's "shortCut"
// group, grabbed with the sequence the settings give it, whichever window
// has the keyboard. In mouse mode the keys that serve drawing are released,
// so that the programs below get them, and taken again in drawing mode; the
// few that switch modes and features stay. A key another program holds at
// start is left out and named by takenKeys(); a switched-off key (an empty
// sequence) is not grabbed at all.
class HotKeys : public QObject
{
    Q_OBJECT

public:
    explicit HotKeys(const HelperSettings &settings, QObject *parent = nullptr);

    // The sequences ("Ctrl+Alt+M") that were held by another program at
    // start, in the order of the table.
    const QStringList &takenKeys() const { return m_taken; }
    // Whether the hot key of that name is grabbed now.
    bool isGrabbed(const QString &name) const;

public slots:
    // Releases the keys that serve drawing.
    void enterMouseMode();
    // Takes them again; a key another program took meanwhile is tried again
    // at the next drawing mode.
    void enterDrawingMode();

signals:
    // The name of the hot key pressed ("altSpace", "ctrlS", ...).
    void activated(const QString &name);
    // Keys ("Alt+Z") that another program took while they were released,
    // in the order of the table; each is told once until it is held again.
    void takenMeanwhile(const QStringList &sequences);

private:
    // The keys released in mouse mode.
    QVector<QxtGlobalShortcut *> drawingKeys() const;

    struct Key
    {
        QString name;
        QxtGlobalShortcut *shortcut;
        bool onInMouseMode;
    };
    QVector<Key> m_keys;
    QStringList m_taken;
    // Sequences told by takenMeanwhile() and not held again since.
    QStringList m_toldLost;
    bool m_drawing = true;
};
