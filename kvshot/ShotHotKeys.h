#pragma once

#include <QObject>
#include <QStringList>

class QxtGlobalShortcut;

// The tool's eight global hot keys. A key that another program already
// holds stays absent; failedKeys() names it so the user can be told.
class ShotHotKeys : public QObject
{
    Q_OBJECT

public:
    explicit ShotHotKeys(QObject *parent = nullptr);

    // The key text of every hot key that could not be registered.
    QStringList failedKeys() const { return m_failed; }

signals:
    // One of the identifiers 101 to 108.
    void activated(int id);

private:
    QStringList m_failed;
};
