#pragma once

// Call first thing in main, before the QApplication is made.
//
// The programs paint with Qt's raster engine only, yet Qt's xcb platform
// loads the system's OpenGL driver (a software one alone is some 50 MB) to
// offer OpenGL windows. This turns that integration off for the program,
// unless the user chose one in QT_XCB_GL_INTEGRATION, and leaves the
// environment of the programs it starts as it found it.
void avoidUnusedOpenGL();
