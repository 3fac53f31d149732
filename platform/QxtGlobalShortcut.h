#pragma once

#include <QKeySequence>
#include <QObject>
#include <QVector>

#include <memory>

class QxtGlobalShortcutPrivate;

// A system-wide hot key: fires activated() whichever window has the
// keyboard focus. On X11 the key is grabbed on the root window; a key that
// another client already holds cannot be set, and setShortcut() says so.
// Only the first key of a sequence is used.
class QxtGlobalShortcut : public QObject
{
    Q_OBJECT

public:
    explicit QxtGlobalShortcut(QObject *parent = nullptr);
    explicit QxtGlobalShortcut(const QKeySequence &shortcut, QObject *parent = nullptr);
    ~QxtGlobalShortcut() override;

    // False when the key cannot be grabbed (empty, unknown to the keyboard
    // map, or held by another client); the shortcut then never fires.
    bool setShortcut(const QKeySequence &shortcut);
    QKeySequence shortcut() const;
    // Sets each shortcut to the sequence at its index, all grabbed with one
    // round trip to the X server; for each, what setShortcut() would return.
    static QVector<bool> setShortcuts(const QVector<QxtGlobalShortcut *> &shortcuts,
                                      const QVector<QKeySequence> &sequences);
    // setEnabled() for several, with one round trip for all their grabs.
    static void setEnabled(const QVector<QxtGlobalShortcut *> &shortcuts, bool enabled);

    bool isEnabled() const;
    // Whether the key is grabbed now: set, enabled and not held by another
    // client when it was last taken.
    bool isActive() const;

public slots:
    // A disabled shortcut releases its grab, so the key reaches other programs.
    void setEnabled(bool enabled = true);
    void setDisabled(bool disabled = true);

signals:
    void activated();

private:
    friend class QxtGlobalShortcutPrivate;
    std::unique_ptr<QxtGlobalShortcutPrivate> d;
};
