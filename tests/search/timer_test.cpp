// The per-move budget formula and the two clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "search/timer.h"

namespace {

TEST(TimerTest, BudgetFromClock) {
  struct Case { int clockTime, increment, budget; };
  const Case cases[] = {
      {30000, 0, 3000}, {30000, 2, 5000}, {12345, 2, 3230}, {99, 0, 0},         {-150, 0, -10},
      {0, 0, 0},        {100, 0, 10},     {199, 0, 10},     {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, 0, 214748360},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BudgetFromClock(c.clockTime, c.increment), c.budget) << c.clockTime << " " << c.increment;
  }
}

TEST(TimerTest, TimeOfDayIsMillisecondsSinceTheEpoch) {
  const int64_t seconds = std::time(nullptr);
  const int64_t ms = TimeOfDayMs();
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
