#pragma once

#include <QWidget>

#include "WindowStacking.h"

// A window over the whole screen that stands for helper's page: a managed
// window, frameless and kept above other programs' windows, shown and
// stacked the way helper shows its page (PageStacking).
class PageStandIn : public QWidget
{
public:
    PageStandIn()
        : m_stacking(new PageStacking(this, {}))
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }

    void showPage() { m_stacking->showPage(); }
    PageStacking *stacking() const { return m_stacking; }

private:
    PageStacking *m_stacking;
};
