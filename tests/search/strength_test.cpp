// The strength levels: what a level allows, and the choice among lines.
#include <gtest/gtest.h>

#include <array>

#include "search/strength.h"

namespace {

// Checks StrengthOf, which turns a level into a node count, a spread and a largest loss, and
// ChooseLine, which picks an index among line scores under such limits. The first two tests walk
// the level range and step outside it. The others give ChooseLine fixed scores and a random state
// with a fixed start, so a rerun repeats the same draws.
TEST(StrengthTest, AStrongerLevelNeverSearchesLessOrErrsMore) {
  Strength previous = StrengthOf(STRENGTH_ELO_MIN);
  for (int elo = STRENGTH_ELO_MIN + 1; elo <= STRENGTH_ELO_MAX; ++elo) {
    const Strength strength = StrengthOf(elo);
    EXPECT_GE(strength.nodes, previous.nodes) << elo;
    EXPECT_LE(strength.spreadCp, previous.spreadCp) << elo;
    EXPECT_LE(strength.maxLossCp, 150) << elo;  // never so far below the best that a piece goes
    previous = strength;
  }
  // The loop above would also pass if every level were equal, so the two ends must differ
  // strictly.
  EXPECT_GT(StrengthOf(STRENGTH_ELO_MAX).nodes, StrengthOf(STRENGTH_ELO_MIN).nodes);
}

TEST(StrengthTest, ALevelOutsideTheRangeIsItsNearerEnd) {
  struct Case { int elo, like; };
  const Case cases[] = {{0, STRENGTH_ELO_MIN}, {-5000, STRENGTH_ELO_MIN}, {STRENGTH_ELO_MIN - 1, STRENGTH_ELO_MIN},
                        {STRENGTH_ELO_MAX + 1, STRENGTH_ELO_MAX}, {1 << 30, STRENGTH_ELO_MAX}};
  for (const Case& c : cases) {
    EXPECT_EQ(StrengthOf(c.elo).nodes, StrengthOf(c.like).nodes) << c.elo;
    EXPECT_EQ(StrengthOf(c.elo).spreadCp, StrengthOf(c.like).spreadCp) << c.elo;
  }
}

TEST(StrengthTest, WithoutSpreadTheBestLineIsPlayed) {
  const std::array<int, 3> scores = {10, 10, 9};
  uint64_t random = 1;
  // The tie between the two 10s must go to the lower index on every draw.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ChooseLine(scores.data(), 3, {1000, 0, 0}, random), 0);
}

TEST(StrengthTest, TheChoiceStaysWithinTheLossAndVaries) {
  const std::array<int, 4> scores = {50, 40, 35, -300};  // the last would lose a piece
  const Strength strength{1000, 30, 60};
  std::array<int, 4> chosen{};
  uint64_t random = 12345;
  // The lines lie 0, 10, 15 and 350 below the best, so only the last is out of reach.
  for (int i = 0; i < 2000; ++i) ++chosen[size_t(ChooseLine(scores.data(), 4, strength, random))];
  EXPECT_EQ(chosen[3], 0);
  EXPECT_GT(chosen[0], chosen[1]);  // the best is chosen most often,
  EXPECT_GT(chosen[1], 0);          // but not always
  EXPECT_GT(chosen[2], 0);
}

TEST(StrengthTest, TheSameStateMakesTheSameChoices) {
  const std::array<int, 3> scores = {0, 0, 0};
  const Strength strength{1000, 20, 40};
  uint64_t a = 99, b = 99;
  // Two variables with equal starts are needed: with one shared state, the second call could draw
  // from what the first had left.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ChooseLine(scores.data(), 3, strength, a), ChooseLine(scores.data(), 3, strength, b));
  uint64_t zero = 0;  // a state of 0 still draws
  std::array<int, 3> seen{};
  for (int i = 0; i < 300; ++i) ++seen[size_t(ChooseLine(scores.data(), 3, strength, zero))];
  EXPECT_GT(seen[1] + seen[2], 0);
}

}  // namespace
