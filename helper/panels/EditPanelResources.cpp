/*
 * Registers the edit-panel resources once per process, after the shared panel resources, whichever
 * caller comes first.
 */
#include "EditPanelResources.h"

#include "PanelResources.h"

#include <QtGlobal>

static bool registerEditPanelResources()
{
    Q_INIT_RESOURCE(editpanels);
    return true;
}

void initEditPanelResources()
{
    initPanelResources();
    static const bool registered = registerEditPanelResources();
    Q_UNUSED(registered);
}
