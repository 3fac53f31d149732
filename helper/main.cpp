/*
 * Calls avoidUnusedOpenGL, then returns what runHelper makes of the arguments.
 */
#include "HelperMain.h"

#include <UnusedOpenGL.h>

int main(int argc, char *argv[])
{
    avoidUnusedOpenGL();
    return runHelper(argc, argv);
}
