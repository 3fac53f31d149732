#pragma once

// Registers the icons of the item edit bar, the attribute panel and the
// touch tool bar (":/res/edittool", and the few they add to ":/res/style"
// and ":/res/pentype"), together with the menus' own. Safe to call any
// number of times.
void initEditPanelResources();
