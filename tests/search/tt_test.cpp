// Transposition table: sizes, refusals, the empty slot, slot choice by depth.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <optional>

#include "search/tt.h"

namespace {

// A key whose top k bits are `base` (k from the current table size).
HashKey KeyAt(uint64_t base, uint64_t low) {
  const int shift = 64 - std::countr_zero(TTEntryCount());
  return base << shift | low;
}

class TTTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TTResize(64)); }
  void TearDown() override { ASSERT_TRUE(TTResize(64)); }
};

TEST_F(TTTest, EntryCountIsLargestPowerOfTwoOfThirtyTwoByteEntries) {
  struct Case { int megabytes; uint64_t entries; };
  for (const Case c : {Case{64, 2097152}, Case{1, 32768}, Case{100, 2097152}, Case{1000, 16777216}, Case{3, 65536}}) {
    ASSERT_TRUE(TTResize(c.megabytes)) << c.megabytes;
    EXPECT_EQ(TTEntryCount(), c.entries) << c.megabytes;
    EXPECT_EQ(HashMemoryMB, c.megabytes);
    TTAllocate();  // re-creation from the setting gives the same size
    EXPECT_EQ(TTEntryCount(), c.entries) << c.megabytes;
  }
}

TEST_F(TTTest, TableStartsOnACacheLineAndALargeOneOnAHugePage) {
  struct Case { int megabytes; uintptr_t boundary; };
  for (const Case c : {Case{1, 64}, Case{3, 64}, Case{4, 2 << 20}, Case{64, 2 << 20}}) {
    ASSERT_TRUE(TTResize(c.megabytes)) << c.megabytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(TTSlots) % c.boundary, 0u) << c.megabytes;
  }
}

TEST_F(TTTest, UnusableSizesKeepTheOldTableAndSetting) {
  const HashKey key = KeyAt(12345, 7);
  TTStore(key, 0x1234, 55, TT_EXACT, 4);
  for (const int megabytes : {0, -1, -64, 2048, INT_MAX, INT_MIN}) {
    EXPECT_FALSE(TTResize(megabytes)) << megabytes;
    EXPECT_EQ(HashMemoryMB, 64);
    EXPECT_EQ(TTEntryCount(), 2097152u);
    std::optional<TTEntry> e = TTProbe(key);
    ASSERT_TRUE(e) << megabytes;
    EXPECT_EQ(e->score, 55);
  }
}

TEST_F(TTTest, FreshTableFindsNothingButTheEmptySlotOfKeyZero) {
  TTStore(KeyAt(5, 1), 0x99, 10, TT_LOWER, 3);
  TTAllocate();
  EXPECT_FALSE(TTProbe(KeyAt(5, 1)));
  EXPECT_FALSE(TTProbe(0x463b96181691fc9cULL));
  std::optional<TTEntry> e = TTProbe(0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, 0u);
  EXPECT_EQ(e->bound, TT_EMPTY);
  EXPECT_EQ(e->depth, 0);
  EXPECT_EQ(e->score, 0);
}

TEST_F(TTTest, ProbeReturnsEveryFieldAsStored) {
  const HashKey key = KeyAt(777, 3);
  const Move move = WithScore(0x3badcafeULL | 14ULL << 30, -123);  // rights 14, an ordering score
  TTStore(key, move, -29999, TT_LOWER, 9);
  std::optional<TTEntry> e = TTProbe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, key);
  EXPECT_TRUE(SameMove(e->move, move));
  EXPECT_EQ(MoveRights(e->move), MoveRights(move));
  EXPECT_EQ(e->score, -29999);
  EXPECT_EQ(e->bound, TT_LOWER);
  EXPECT_EQ(e->depth, 9);
  // A deeper result for the same key overwrites slot 0 completely.
  TTStore(key, 0x42, 7, TT_EXACT, 12);
  e = TTProbe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->move, 0x42u);
  EXPECT_EQ(e->score, 7);
  EXPECT_EQ(e->bound, TT_EXACT);
  EXPECT_EQ(e->depth, 12);
}

TEST_F(TTTest, AProbesEntryIsItsOwnWhateverIsProbedOrStoredAfter) {
  const HashKey a = KeyAt(40, 1), b = KeyAt(41, 1);
  TTStore(a, 0x11, 5, TT_EXACT, 3);
  TTStore(b, 0x22, -6, TT_LOWER, 4);
  const std::optional<TTEntry> first = TTProbe(a);
  const std::optional<TTEntry> second = TTProbe(b);
  TTStore(a, 0x33, 9, TT_LOWER, 8);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->move, 0x11u);
  EXPECT_EQ(first->score, 5);
  EXPECT_EQ(first->depth, 3);
  EXPECT_EQ(second->move, 0x22u);
  EXPECT_EQ(second->bound, TT_LOWER);
}

TEST_F(TTTest, SlotChoiceByDepth) {
  const HashKey a = KeyAt(1000, 1), b = KeyAt(1000, 2), c = KeyAt(1000, 3), d = KeyAt(1000, 4), e = KeyAt(1000, 5);
  TTStore(a, 1, 1, TT_EXACT, 5);  // slot 0
  TTStore(b, 2, 2, TT_EXACT, 3);  // slot 1
  TTStore(c, 3, 3, TT_EXACT, 2);  // slot 2
  ASSERT_TRUE(TTProbe(a));
  ASSERT_TRUE(TTProbe(b));
  ASSERT_TRUE(TTProbe(c));
  TTStore(d, 4, 4, TT_EXACT, 9);  // deeper than slot 0: replaces a
  EXPECT_FALSE(TTProbe(a));
  EXPECT_TRUE(TTProbe(b));
  EXPECT_TRUE(TTProbe(c));
  ASSERT_TRUE(TTProbe(d));
  EXPECT_EQ(TTProbe(d)->depth, 9);
  TTStore(e, 5, 5, TT_EXACT, 1);  // refused by slots 0 and 1: replaces c in slot 2
  EXPECT_FALSE(TTProbe(c));
  EXPECT_TRUE(TTProbe(b));
  EXPECT_TRUE(TTProbe(e));
}

TEST_F(TTTest, EqualDepthDoesNotReplaceSlotZero) {
  const HashKey a = KeyAt(2000, 1), b = KeyAt(2000, 2), c = KeyAt(2000, 3), d = KeyAt(2000, 4);
  TTStore(a, 1, 1, TT_EXACT, 5);
  TTStore(b, 2, 2, TT_EXACT, 5);  // slot 1 (5 > 0)
  TTStore(c, 3, 3, TT_EXACT, 5);  // slot 2
  TTStore(d, 4, 4, TT_EXACT, 5);  // slot 2 again
  EXPECT_TRUE(TTProbe(a));
  EXPECT_TRUE(TTProbe(b));
  EXPECT_FALSE(TTProbe(c));
  EXPECT_TRUE(TTProbe(d));
}

TEST_F(TTTest, SameKeyInTwoSlotsProbesTheLowerSlot) {
  const HashKey a = KeyAt(3000, 9);
  TTStore(a, 1, 100, TT_EXACT, 6);  // slot 0
  TTStore(a, 2, 200, TT_LOWER, 2);  // slot 1: the keys held are not looked at
  std::optional<TTEntry> e = TTProbe(a);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->score, 100);
  EXPECT_EQ(e->depth, 6);
}

TEST_F(TTTest, SlotsAreTheBaseIndexXorZeroOneTwo) {
  // Slot 1 of base 4000 is slot 0 of base 4001, slot 2 of base 4000 is slot 0 of base 4002.
  const HashKey x = KeyAt(4000, 1), y = KeyAt(4001, 1), z = KeyAt(4002, 1);
  TTStore(x, 1, 1, TT_EXACT, 8);  // index 4000
  TTStore(y, 2, 2, TT_EXACT, 3);  // index 4001
  TTStore(z, 3, 3, TT_EXACT, 3);  // index 4002
  TTStore(x, 4, 4, TT_EXACT, 4);  // refused by index 4000 (8), takes index 4001 (3 < 4)
  EXPECT_FALSE(TTProbe(y));
  ASSERT_TRUE(TTProbe(z));
  TTStore(x, 5, 5, TT_EXACT, 2);  // refused by 4000 and 4001 (4): index 4002
  EXPECT_FALSE(TTProbe(z));
  // Index 4003 is not one of x's slots.
  const HashKey w = KeyAt(4003, 1);
  TTStore(w, 6, 6, TT_EXACT, 1);
  TTStore(x, 7, 7, TT_EXACT, 1);
  EXPECT_TRUE(TTProbe(w));
}

TEST_F(TTTest, DepthsBeyondTheFieldAreClampedConsistently) {
  EXPECT_EQ(TTDepth(300), 127);
  EXPECT_EQ(TTDepth(INT_MAX), 127);
  EXPECT_EQ(TTDepth(-1000), -128);
  EXPECT_EQ(TTDepth(42), 42);
  const HashKey a = KeyAt(5000, 1), b = KeyAt(5000, 2);
  TTStore(a, 1, 1, TT_EXACT, 300);
  ASSERT_TRUE(TTProbe(a));
  EXPECT_EQ(TTProbe(a)->depth, 127);
  TTStore(b, 2, 2, TT_EXACT, 200);  // as deep as slot 0 once clamped: slot 1
  EXPECT_TRUE(TTProbe(a));
  EXPECT_TRUE(TTProbe(b));
}

}  // namespace
