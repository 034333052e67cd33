// The perft counter counts every visited position from depth 0 to its depth limit.
#include "board/perft.h"

#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace {

uint32_t CountTo(int maxDepth, const char* fen) {
  SetUpFen(fen);
  NodeCount = 0;
  Perft(Board.pos, Board.mailbox, Board.side, 0, maxDepth, NO_MOVE);
  return NodeCount;
}

TEST(Perft, CountsAllLevelsFromTheRoot) {
  EXPECT_EQ(CountTo(5, START_FEN), 5072213u);
  EXPECT_EQ(CountTo(1, START_FEN), 21u);
  EXPECT_EQ(CountTo(0, START_FEN), 1u);
  EXPECT_EQ(CountTo(3, "7k/5QQ1/8/8/8/8/8/K7 b - - 0 1"), 1u);  // stalemate stops at the root
  EXPECT_EQ(CountTo(3, "6Qk/6Q1/8/8/8/8/8/K7 b - - 0 1"), 1u);  // so does checkmate
}

TEST(Perft, PositionIsUnchangedAfterTheCount) {
  SetUpFen(KIWIPETE_FEN);
  const Position pos = Board.pos;
  const Mailbox box = Board.mailbox;
  EXPECT_EQ(PerftLeaves(Board.pos, Board.mailbox, WHITE, 3, NO_MOVE), 97656u);
  EXPECT_EQ(Board.pos, pos);
  EXPECT_EQ(Board.mailbox, box);
}

}  // namespace
