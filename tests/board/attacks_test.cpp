// Attack tables: the magic multipliers index every occupancy subset without a
// harmful collision, and the step tables and attack queries give the expected sets.
#include "board/attacks.h"

#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace {

Bitboard Squares(std::initializer_list<int> squares) {
  Bitboard b = 0;
  for (int sq : squares) b |= SetMask[sq];
  return b;
}

// Every subset of every mask, plus noise outside the mask, against stepped rays.
TEST(Attacks, MagicsIndexEverySubsetCorrectly) {
  InitBoardTables();
  uint64_t noise = 0x9e3779b97f4a7c15ULL;
  for (int bishop = 0; bishop <= 1; ++bishop) {
    for (int sq = 0; sq < 64; ++sq) {
      const Bitboard mask = bishop ? BishopMask[sq] : RookMask[sq];
      EXPECT_EQ(mask, SliderMask(sq, bishop));
      EXPECT_EQ((bishop ? BishopShift[sq] : RookShift[sq]), 64 - PopCount(mask));
      Bitboard subset = 0;
      do {
        noise ^= noise << 13, noise ^= noise >> 7, noise ^= noise << 17;
        const Bitboard occ = subset | (noise & ~mask & ClearMask[sq]);
        const Bitboard got = bishop ? BishopAttacks(sq, occ) : RookAttacks(sq, occ);
        ASSERT_EQ(got, RayAttacks(sq, subset, bishop)) << (bishop ? "bishop " : "rook ") << sq;
        subset = (subset - mask) & mask;
      } while (subset);
    }
  }
  EXPECT_EQ(RookOffset[63] + (1 << (64 - RookShift[63])), ROOK_TABLE_SIZE);
  EXPECT_EQ(BishopOffset[63] + (1 << (64 - BishopShift[63])), BISHOP_TABLE_SIZE);
}

TEST(Attacks, ShiftsFollowTheMaskRule) {
  InitBoardTables();
  EXPECT_EQ(RookShift[A1], 52);
  EXPECT_EQ(RookShift[B1], 53);
  EXPECT_EQ(RookShift[D4], 54);
  EXPECT_EQ(BishopShift[A1], 58);
  EXPECT_EQ(BishopShift[D4], 55);
  EXPECT_EQ(BishopShift[E3], 57);
}

TEST(Attacks, SliderAndStepSets) {
  InitBoardTables();
  const Bitboard aFile = 0x0101010101010101ULL, rank1 = 0xff;
  EXPECT_EQ(RookAttacks(A1, 0), (aFile | rank1) & ClearMask[A1]);
  EXPECT_EQ(PopCount(RookAttacks(A1, 0)), 14);
  EXPECT_EQ(RookAttacks(A1, SetMask[A4]), Squares({A2, 16, A4}) | (rank1 & ClearMask[A1]));
  const Bitboard d4 = BishopAttacks(D4, Squares({F6, B2}));
  EXPECT_TRUE(d4 & SetMask[F6]);
  EXPECT_TRUE(d4 & SetMask[B2]);
  EXPECT_FALSE(d4 & Squares({54, A1}));  // g7 and a1 lie beyond the blockers
  EXPECT_EQ(StepTargets[STEP_KNIGHT][H1], Squares({F2, G3}));
  EXPECT_EQ(StepTargets[STEP_WHITE_CAPTURE][A2], Squares({B3}));
  EXPECT_EQ(StepTargets[STEP_WHITE_CAPTURE][H2], Squares({G3}));
  EXPECT_EQ(StepOrigins[STEP_WHITE_CAPTURE][E4], Squares({D3, F3}));
  EXPECT_EQ(StepTargets[STEP_NONE][E4], 0u);
  EXPECT_EQ(StepTargets[STEP_KING][E4], StepOrigins[STEP_KING][E4]);
  EXPECT_EQ(BitScan(SetMask[H8]), 63);
  EXPECT_EQ(BitScan(0), 0);
}

// The bit tricks agree with counting and scanning bit by bit, in both builds.
TEST(Attacks, BitScanAndPopCountMatchABitByBitCount) {
  uint64_t x = 0x2545f4914f6cdd1dULL;
  for (int i = 0; i < 2000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const Bitboard b = i % 3 == 0 ? x & (x >> 7) & (x << 3) : i % 3 == 1 ? x : x << (i % 64);
    int count = 0, lowest = -1;
    for (int sq = 63; sq >= 0; --sq) {
      if (b & SetMask[sq]) ++count, lowest = sq;
    }
    ASSERT_EQ(PopCount(b), count) << b;
    ASSERT_EQ(BitScan(b), b ? lowest : 0) << b;
  }
}

TEST(Attacks, AttackerCountsThroughTheFirstBlockerOnly) {
  SetUpFen("4k3/8/8/8/8/8/8/R1N1K3 w - - 0 1");  // white rook a1 behind the knight on c1
  EXPECT_TRUE(IsSquareAttacked(Board.pos, WHITE, B1));
  EXPECT_TRUE(IsSquareAttacked(Board.pos, WHITE, 2));   // c1 itself: the blocker is attacked
  EXPECT_TRUE(IsSquareAttacked(Board.pos, WHITE, 3));   // d1 by the king
  SetUpFen("4k3/8/8/8/8/8/8/R1n1K3 w - - 0 1");  // a black blocker stops the ray as well
  EXPECT_TRUE(IsSquareAttacked(Board.pos, WHITE, 3));   // still the king
  SetUpFen("4k3/8/8/8/8/8/8/R1n4K w - - 0 1");
  EXPECT_FALSE(IsSquareAttacked(Board.pos, WHITE, 3));
  EXPECT_FALSE(InCheck(Board.pos, WHITE));
  SetUpFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  EXPECT_TRUE(InCheck(Board.pos, WHITE));
}

}  // namespace
