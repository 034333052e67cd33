// Clocks, the per-move budget and the emergency stop of a game's search.
#pragma once

#include <cstdint>

// Milliseconds of the time of day (since the epoch).
int64_t TimeOfDayMs();
// Milliseconds of wall time since the process started.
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
// Nodes between two readings of the clock (a power of two).
constexpr uint32_t CLOCK_POLL_INTERVAL = 1024;
static_assert((CLOCK_POLL_INTERVAL & (CLOCK_POLL_INTERVAL - 1)) == 0, "the poll interval is a power of two");

// Milliseconds a move may run before its iteration is abandoned; negative
// while no clock is set ("time" never read, or a console self-test).
extern int EmergencyLimitMs;
// Nodes visited since the last reading of the clock, counted whatever NodeCount does.
extern uint32_t ClockPollCount;

// Thrown out of the search when the running iteration is abandoned; caught by the root.
struct SearchAbandoned {};

// The emergency limit for a clock of clockTime centiseconds ("time").
int EmergencyLimitFromClock(int clockTime);
// Arms the stop for a search that began at startMs (process clock), or
// disarms it when no clock is set; the root calls it at its start and end.
void ArmEmergencyStop(int64_t startMs, bool armed);
// Reads the clock; throws SearchAbandoned once an armed stop is due.
void CheckEmergencyStop();

// Called at every search node: every CLOCK_POLL_INTERVAL nodes it checks the stop.
inline void PollClock() {
  if ((++ClockPollCount & (CLOCK_POLL_INTERVAL - 1)) == 0) CheckEmergencyStop();
}
