#include "PanelResources.h"

#include <QtGlobal>

static bool registerPanelResources()
{
    Q_INIT_RESOURCE(panels);
    return true;
}

void initPanelResources()
{
    static const bool registered = registerPanelResources();
    Q_UNUSED(registered);
}
