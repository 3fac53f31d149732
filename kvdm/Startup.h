#pragma once

// What the program sets before its QApplication exists: high-DPI scaling,
// its rounding, and UTF-8 as the locale's codec.
void prepareApplication();
