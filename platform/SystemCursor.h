#pragma once

#include <QObject>

// Hides the system pointer (for a drawn cursor of our own) and shows it
// again. The X server counts hides per client and refuses a show without a
// hide, so each object keeps its own state and calls are idempotent; the
// pointer is shown again when the object is destroyed, and by the server
// when the process dies.
class SystemCursor : public QObject
{
    Q_OBJECT

public:
    explicit SystemCursor(QObject *parent = nullptr);
    ~SystemCursor() override;

    bool isHidden() const { return m_hidden; }

public slots:
    void hide();
    void show();

private:
    bool m_hidden = false;
};
