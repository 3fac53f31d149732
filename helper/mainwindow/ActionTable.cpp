/*
 * Keeps one row per name, marked as button or command; run sends a button's name to the press
 * callback but calls a command's act itself, while actOnButton calls only a button's act.
 */
#include "ActionTable.h"

ActionTable::ActionTable(std::function<void(const QString &)> pressButton, QObject *parent)
    : QObject(parent)
    , m_pressButton(std::move(pressButton))
{
}

void ActionTable::addButton(const QString &name, Handler act)
{
    // A name may be added only once, as button or command; release builds skip this check, and
    // insert then overwrites the earlier row.
    Q_ASSERT_X(!m_rows.contains(name), "ActionTable", qPrintable(name));
    m_rows.insert(name, {std::move(act), true});
}

void ActionTable::addCommand(const QString &name, Handler act)
{
    Q_ASSERT_X(!m_rows.contains(name), "ActionTable", qPrintable(name));
    m_rows.insert(name, {std::move(act), false});
}

bool ActionTable::run(const QString &name) const
{
    const auto row = m_rows.constFind(name);
    if (row == m_rows.constEnd())
        return false;
    if (row->button)
        m_pressButton(name);
    else
        row->act();
    return true;
}

bool ActionTable::actOnButton(const QString &name) const
{
    const auto row = m_rows.constFind(name);
    if (row == m_rows.constEnd() || !row->button)
        return false;
    row->act();
    return true;
}
