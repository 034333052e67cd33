// The per-move budget formula and the two clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "search/timer.h"

namespace {

// Checks the budget formula against a table of worked cases, then compares one clock with the
// system time and the other with a real sleep.
TEST(TimerTest, BudgetFromClock) {
  struct Case { int clockTime; int64_t incrementMs; int budget; };
  // The clock is cut to whole hundreds before a tenth is taken: 12345 gives 123 * 10 = 1230, plus
  // 2000 is 3230. Sums outside int stop at its limits.
  const Case cases[] = {
      {30000, 0, 3000}, {30000, 2000, 5000}, {12345, 2000, 3230}, {99, 0, 0}, {-150, 0, -10},
      {0, 0, 0}, {100, 0, 10}, {199, 0, 10}, {30000, 500, 3500},
      {INT_MAX, INT64_MAX / 2, INT_MAX}, {INT_MIN, INT64_MIN / 2, INT_MIN}, {INT_MAX, 0, 214748360},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BudgetFromClock(c.clockTime, c.incrementMs), c.budget) << c.clockTime << " " << c.incrementMs;
  }
}

// "movestogo": the clock shared among the moves left and one more, never
// below the budget without them; the emergency limit at twice the share,
// between the usual quarter and seven tenths of the clock.
TEST(TimerTest, MovesToGoShareTheClock) {
  struct Case { int clockTime; int64_t incrementMs; int movesToGo; int64_t budgetMs, emergencyMs; };
  const Case cases[] = {
      {100, 0, 0, 10, 250},          // no moves to go: the usual budget and quarter
      {100, 0, 1, 500, 700},         // one move: half, seven tenths at most
      {100, 0, 2, 333, 666},
      {30000, 0, 40, 7317, 75000},   // forty moves of 5 minutes: 2.4%, the quarter
      {30000, 9000, 40, 12000, 75000},  // an increment above the share: the usual budget
      {0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const MoveTime time = MoveTimeOfClock(c.clockTime, c.incrementMs, c.movesToGo);
    EXPECT_EQ(time.budgetMs, c.budgetMs) << c.clockTime << " " << c.movesToGo;
    EXPECT_EQ(time.emergencyMs, c.emergencyMs) << c.clockTime << " " << c.movesToGo;
  }
}

TEST(TimerTest, TimeOfDayIsMillisecondsSinceTheEpoch) {
  const int64_t seconds = std::time(nullptr);
  const int64_t ms = TimeOfDayMs();
  // The slack covers the fraction that std::time drops and a delay between the two readings.
  EXPECT_GE(ms, (seconds - 2) * 1000);
  EXPECT_LE(ms, (seconds + 2) * 1000);
}

TEST(TimerTest, ProcessClockCountsWallTimeNotProcessorTime) {
  const int64_t before = ProcessClockMs();
  EXPECT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // sleeping uses no processor time
  EXPECT_GE(ProcessClockMs() - before, 29);
}

}  // namespace
