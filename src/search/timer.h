// Time control as the front end sets it: the two clocks, the per-move
// budget and the emergency limit. The limits of one search built from them,
// the deadline and the stops are the search's own (search/nodes.h), also
// defined in timer.cpp, where every clock reading of the engine is taken and
// which says why each clock is the one it is.
#pragma once

#include <cstdint>

// Reads the steady clock's start reading; main calls it first of all, so
// that the process clock counts from the start of the process.
void InitClocks();
// Milliseconds of the time of day (since the epoch).
int64_t TimeOfDayMs();
// Milliseconds of wall time since InitClocks.
int64_t ProcessClockMs();
// Per-move budget from the clock: increment in ms plus a hundredth of the
// remaining time in whole seconds.
int BudgetFromClock(int clockTime, int timeIncrement);

// The emergency stop. In a game (once "time" has given the clock) a move that
// has used EMERGENCY_SHARE_DIVISOR-th of the remaining clock abandons the
// running iteration. The normal budget is a hundredth of the clock plus the
// increment, so the stop lies far above it unless the increment alone comes
// near the clock; timer.cpp says how the share was chosen.
constexpr int EMERGENCY_SHARE_DIVISOR = 4;
// Milliseconds a move may run before its iteration is abandoned; negative
// while no clock is set ("time" never read, or a console self-test).
extern int EmergencyLimitMs;
// The emergency limit for a clock of clockTime centiseconds ("time").
int EmergencyLimitFromClock(int clockTime);
