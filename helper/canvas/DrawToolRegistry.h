#pragma once

// Creates the one tool of every shape id, in the search order of findTool.
// Safe to call more than once; the tools live until the program ends.
void registerDrawTools();
