#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The window's actions by name, one row each: the menus' button names, what
// the hot keys do (each hot key's row in HotKeyTable names its action) and
// the right-click menu's entries. A button's row is its act once the window
// has switched modes for it (Helper::doAction); every other row runs as it
// stands.
class ActionTable : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    // How a button is run from outside the menus: the mode switch first,
    // then its act.
    explicit ActionTable(std::function<void(const QString &)> pressButton, QObject *parent = nullptr);

    void addButton(const QString &name, Handler act);
    void addCommand(const QString &name, Handler act);

    bool contains(const QString &name) const { return m_rows.contains(name); }
    QStringList names() const { return m_rows.keys(); }

    // Runs the action of that name: a button as pressed, a command as it
    // stands. False when there is none.
    bool run(const QString &name) const;
    // The act of that button alone, once the mode is switched; false when
    // the name is no button's.
    bool actOnButton(const QString &name) const;

private:
    struct Row
    {
        Handler act;
        bool button;
    };

    std::function<void(const QString &)> m_pressButton;
    QHash<QString, Row> m_rows;
};
