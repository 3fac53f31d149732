#pragma once

// Prepares the application, guards the single running copy and runs the
// main window; returns the exit code of the program.
int runHelper(int argc, char **argv);
