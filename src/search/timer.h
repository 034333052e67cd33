// Time control: the two clocks, the per-move budget and the emergency limit
// of a clock. The limits of one search built from them, the deadline and the
// stops are the search's own (search/nodes.h), also defined in timer.cpp,
// where every clock reading of the engine is taken and which says why each
// clock is the one it is.
#pragma once

#include <cstdint>

#include "search/search.h"

// Milliseconds of the time of day (since the epoch).
int64_t TimeOfDayMs();
// Milliseconds of wall time since the process started.
int64_t ProcessClockMs();
// Per-move budget from the clock: increment in ms plus a hundredth of the
// remaining time in whole seconds.
int BudgetFromClock(int clockTime, int64_t incrementMs);

// The emergency stop. In a game (once "time" has given the clock) a move that
// has used EMERGENCY_SHARE_DIVISOR-th of the remaining clock abandons the
// running iteration. The normal budget is a hundredth of the clock plus the
// increment, so the stop lies far above it unless the increment alone comes
// near the clock; timer.cpp says how the share was chosen.
constexpr int EMERGENCY_SHARE_DIVISOR = 4;
// The emergency limit for a clock of clockTime centiseconds ("time").
int64_t EmergencyLimitFromClock(int clockTime);
// A clock of clockTime centiseconds with its increment, turned into the
// budget and the emergency limit of the next move (the one place where a
// clock becomes a move's time). With movesToGo > 0 (UCI's "movestogo") the
// clock must last that many moves, after which it is filled again: the
// move may take a larger share of it.
MoveTime MoveTimeOfClock(int clockTime, int64_t incrementMs, int movesToGo = 0);

// The margin a fixed time per move keeps for the move to reach the front end.
int64_t FixedMoveMargin(int64_t fixedMs);
