#pragma once

// Synthesises mouse input through the X server, as if the user did it: the
// event goes to whatever window is under the pointer, in any program.
class FakeClick
{
public:
    // One press and release of the left button where the pointer is.
    // False when the server cannot synthesise input.
    static bool leftClick();
};
