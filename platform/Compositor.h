#pragma once

// Whether a compositing manager runs: without one, translucent pixels of
// our windows show black instead of the desktop.
class Compositor
{
public:
    static bool isRunning();
};
