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
int BudgetFromClock(int clockTime, int64_t incrementMs);

// The emergency stop. In a game (once "time" has given the clock) a move that
// has used EMERGENCY_SHARE_DIVISOR-th of the remaining clock abandons the
// running iteration. The normal budget is a hundredth of the clock plus the
// increment, so the stop lies far above it unless the increment alone comes
// near the clock; timer.cpp says how the share was chosen.
constexpr int EMERGENCY_SHARE_DIVISOR = 4;
// Milliseconds a move may run before its iteration is abandoned; negative
// while no clock is set ("time" never read, or a console self-test). 64 bits:
// a quarter of the largest clock does not fit an int's milliseconds.
extern int64_t EmergencyLimitMs;
// The emergency limit for a clock of clockTime centiseconds ("time").
int64_t EmergencyLimitFromClock(int clockTime);

// How the next search is timed besides the clock's budget and emergency
// stop; the front end sets it before each search.
struct MoveTiming {
  int64_t fixedMs = -1;     // "st": the move takes this long, iteration or not; -1 when not in force
  int nodesPerSecond = 0;   // "nps": time is the node count divided by this; 0 for the wall clock
  bool depthOnly = false;   // "sd" with no clock: only the depth ends the search
  bool endless = false;     // analysis, pondering: only the depth or input ends it
  int64_t incrementMs = 0;  // the increment, for a clock that arrives while pondering
  int64_t nodes = 0;        // an exact node limit (UCI's "go nodes"); 0 for none
};
extern MoveTiming NextTiming;
// The timing that takes over when the reply a search ponders on arrives.
extern MoveTiming ReplyTiming;
// The margin a fixed time per move keeps for the move to reach the front end.
int64_t FixedMoveMargin(int64_t fixedMs);

