/*
 * Splits seconds into hour, minute and second digit pairs: 3725 gives 0,1,0,2,0,5.
 */
#include "ClockDigits.h"

std::array<int, 6> clockDigits(int s)
{
    return {s / 36000,
            (s / 3600) % 10,
            (s % 3600) / 600,
            ((s % 3600) / 60) % 10,
            (s % 60) / 10,
            s % 10};
}
