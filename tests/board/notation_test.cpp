// Coordinate notation: from and to squares, and a promotion letter only for
// a pawn that reaches the last rank.
#include "board/notation.h"

#include <gtest/gtest.h>

namespace {

TEST(Notation, MoveText) {
  struct Case { Move move; const char* text; };
  const Case cases[] = {
      {PackMove(E2, E4, E4, PAWN, PAWN, EMPTY, 15), "e2e4"},
      {PackMove(E7, E8, E8, PAWN, QUEEN, EMPTY, 0), "e7e8q"},
      {PackMove(E7, D8, D8, PAWN, KNIGHT, ROOK, 0), "e7d8n"},
      {PackMove(B2, B1, B1, PAWN, ROOK, EMPTY, 0), "b2b1r"},
      {PackMove(G2, H1, H1, PAWN, BISHOP, KNIGHT, 0), "g2h1b"},
      {PackMove(A7, A8, A8, ROOK, ROOK, EMPTY, 0), "a7a8"},  // a rook on the last rank has no letter
      {PackMove(E1, G1, G1, KING, KING, EMPTY, 15), "e1g1"},
      {NO_MOVE, "a1a1"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveText(c.move), c.text);
}

}  // namespace
