#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <sys/types.h>

// Tells which process put what is now on the clipboard. The process is
// taken when the clipboard changes hands, so it is known even if a
// clipboard manager takes the content over right afterwards.
class ClipboardOwner : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit ClipboardOwner(QObject *parent = nullptr);
    ~ClipboardOwner() override;

    // 0 when the clipboard is empty or the X server cannot tell (a client
    // on another host).
    pid_t lastOwner() const { return m_owner; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    pid_t m_owner = 0;
    unsigned m_clipboardAtom = 0;
    int m_selectionNotify = -1;
};
