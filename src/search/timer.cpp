// The two wall clocks of the search, the per-move budget formula and the
// emergency stop.
#include "search/timer.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

// Milliseconds on the steady (monotonic) wall clock.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The steady clock's reading when the process started; a plain constant
// read once at load time, before main runs.
const int64_t ProcessStartMs = SteadyMs();

// The process clock reading at which the running search is abandoned; never
// while no stop is armed.
constexpr int64_t NEVER = INT64_MAX;
int64_t EmergencyStopAtMs = NEVER;

}  // namespace

int EmergencyLimitMs = -1;
uint32_t ClockPollCount = 0;

// Time of day: whole milliseconds since the epoch (for the move deadline).
int64_t TimeOfDayMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Elapsed wall time since the process started, not processor time (for the
// printed search times).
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

// The stop is due EmergencyLimitMs after the search began, on the steady clock.
void ArmEmergencyStop(int64_t startMs, bool armed) {
  EmergencyStopAtMs = armed && EmergencyLimitMs >= 0 ? startMs + EmergencyLimitMs : NEVER;
}

// Kept out of line so that the search's nodes carry only the counter test.
void CheckEmergencyStop() {
  if (EmergencyStopAtMs != NEVER && ProcessClockMs() >= EmergencyStopAtMs) throw SearchAbandoned{};
}
