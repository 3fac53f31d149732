/*
 * Registers the panel library's compiled-in resources only once and supplies the style sheets of
 * its menu buttons and colour swatches.
 */
#include "PanelResources.h"

#include <QtGlobal>

static bool registerPanelResources()
{
    // Q_INIT_RESOURCE is used from a free function at global scope because the macro cannot be
    // used inside a namespace.
    Q_INIT_RESOURCE(panels);
    return true;
}

void initPanelResources()
{
    // A function-local static runs the registration only on the first call.
    static const bool registered = registerPanelResources();
    Q_UNUSED(registered);
}

QString menuButtonStyleSheet()
{
    return QStringLiteral(
        "QPushButton{background-color: white;border:1px groove #787691;border-radius:5px;}"
        "QPushButton:hover{background: qconicalgradient(cx:0.5, cy:0.522909, angle:179.9, "
        "stop:0.494318 rgba(181, 225, 250, 255), stop:0.5 rgba(222, 242, 251, 255));"
        "border: 1px solid #3C80B1;}"
        "QPushButton:pressed{background-color:rgb(204, 228, 247);border-style: inset;}");
}

QString swatchStyleSheet(const QString &background)
{
    // For example "background-color:red;" followed by the border rules; the given text must end in
    // ';' for the rules to join.
    return background + QStringLiteral("border:1px groove #787691;border-radius:3px;");
}
