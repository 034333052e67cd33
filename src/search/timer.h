// Clocks and the per-move deadline.
#pragma once

#include <cstdint>

// Milliseconds of the time of day (since the epoch).
int64_t TimeOfDayMs();
// Milliseconds of wall time since the process started.
int64_t ProcessClockMs();
// Per-move budget from the clock: increment in ms plus a hundredth of the
// remaining time in whole seconds.
int BudgetFromClock(int clockTime, int timeIncrement);
