// Time control: the engine's two clocks, the per-move budget formula, and the
// deadline and the stops of a search.
//
// The two clocks, and why each is the kind it is:
// - The deadline of a move lies on the time of day (system_clock): the budget
//   is a share of the game clock, which the front end keeps in the same time.
// - The printed search times and the emergency stop use the steady clock,
//   which no adjustment of the time of day moves: a printed time never runs
//   backwards, and the stop fires neither early nor never.
// They can disagree only while the time of day is stepped during a search,
// and then only about whether one more iteration starts: the deadline is
// read between iterations alone, and nothing that an iteration prints or
// returns depends on it.
#include "search/timer.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "search/nodes.h"
#include "search/search.h"

namespace {

// Milliseconds on the steady (monotonic) wall clock.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The steady clock's reading at InitClocks.
int64_t ProcessStartMs = 0;

}  // namespace

int EmergencyLimitMs = -1;

void InitClocks() { ProcessStartMs = SteadyMs(); }

// Time of day: whole milliseconds since the epoch (for the move deadline).
int64_t TimeOfDayMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Elapsed wall time since the process started, not processor time (for the
// printed search times and the emergency stop).
int64_t ProcessClockMs() { return SteadyMs() - ProcessStartMs; }

// Increment in milliseconds plus a hundredth of the remaining time counted in
// whole seconds, with truncating division; worked in 64 bits and clamped to
// the int range so that no clock value can overflow it.
int BudgetFromClock(int clockTime, int timeIncrement) {
  const int64_t budget = int64_t(timeIncrement) * 1000 + int64_t(clockTime / 100) * 10;
  return int(std::clamp<int64_t>(budget, INT_MIN, INT_MAX));
}

// A quarter of the remaining clock, in milliseconds (0 for a clock at or
// below 0). Why a quarter: the budget is a hundredth of the clock (plus the
// increment) and a move overruns it by at most the iteration it started, so
// in 1311 moves of 20 games at 40 moves in 20 s against fairymax, searched
// without this stop, the median move took 1.8% of the clock, 99% took at
// most 10.4%, and the only moves above 15% were the eight whose last
// iteration blew up (24% to 89%; the 89% move was 8.3 s of 9.3 s left). A
// quarter is 25 times the budget, above every ordinary move, and a move cut
// there leaves three quarters of the clock, so even ten cut moves in a row
// within one 40-move session leave 5% of it. With an increment the budget
// itself passes a quarter of the clock once the clock falls below about four
// increments; the stop then keeps each move within the quarter.
int EmergencyLimitFromClock(int clockTime) {
  return int(std::max<int64_t>(0, int64_t(clockTime) * 10 / EMERGENCY_SHARE_DIVISOR));
}

// The deadline is read after the start, so that what the start costs counts
// against the budget; the stop is due EmergencyLimitMs after the start, and
// never while no clock is set.
SearchLimits LimitsOfMove(int maxDepth, int64_t startMs) {
  SearchLimits limits{};
  limits.maxDepth = maxDepth;
  limits.deadlineMs = TimeOfDayMs() + MoveTimeBudget;
  limits.stopAtMs = EmergencyLimitMs >= 0 ? startMs + EmergencyLimitMs : NEVER_MS;
  limits.nodeLimit = 0;
  limits.infinite = false;
  return limits;
}

bool DeadlinePassed(SearchState& s) {
  if (s.limits.infinite || TimeOfDayMs() < s.limits.deadlineMs) return false;
  s.stop = StopReason::DEADLINE;
  return true;
}

// Kept out of line so that the search's nodes carry only the counter test.
void CheckStop(SearchState& s) {
  if (s.limits.nodeLimit != 0 && NodeCount >= s.limits.nodeLimit) {
    s.stop = StopReason::NODE_LIMIT;
    throw SearchAbandoned{};
  }
  if (s.limits.stopAtMs != NEVER_MS && ProcessClockMs() >= s.limits.stopAtMs) {
    s.stop = StopReason::EMERGENCY;
    throw SearchAbandoned{};
  }
}
