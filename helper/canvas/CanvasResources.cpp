#include "CanvasResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerCanvasResources()
{
    Q_INIT_RESOURCE(canvas);
}

void initCanvasResources()
{
    static const bool registered = (registerCanvasResources(), true);
    Q_UNUSED(registered)
}
