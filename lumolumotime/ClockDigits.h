#pragma once

#include <array>

// The six digits the clock shows for a number of seconds (s >= 0):
// hours as two digits, minutes as two, seconds as two.
std::array<int, 6> clockDigits(int seconds);
