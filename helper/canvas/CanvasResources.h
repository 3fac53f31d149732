#pragma once

// Registers the canvas pictures (":/res/mouse" cursor pictures, ":/res/kvx"
// default picture, rotation cursor). The library is static, so they are
// registered on first use rather than by a static initialiser the linker
// might drop. Safe to call any number of times.
void initCanvasResources();
