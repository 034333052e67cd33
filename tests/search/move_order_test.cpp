// Move ordering: the scores of captures, quiet moves, promotions, en passant
// and castling, the stable sort of the node lists, and the root's order.
#include "search/move_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/board_fixture.h"
#include "eval/values.h"

namespace {

// The first `count` moves of a list, as texts.
std::vector<std::string> Texts(const MoveList& list, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(MoveText(list[i]));
  return texts;
}

TEST(MoveOrder, QuietMovesByTheSquareValueTheyGainTiesInGenerationOrder) {
  SetUpFen(START_FEN);
  MoveList list;
  ASSERT_EQ(OrderedMoves(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 20);
  EXPECT_EQ(Texts(list, 6), (std::vector<std::string>{"b1c3", "g1f3", "d2d4", "e2e4", "b1a3", "g1h3"}));
  const int expected[6] = {60, 60, 18, 18, 10, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(OrderScore(list[i], WHITE), expected[i]) << MoveText(list[i]);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(OrderScore(list[i], WHITE), 2) << MoveText(list[i]);
  for (int i = 1; i < 20; ++i) EXPECT_GE(OrderScore(list[i - 1], WHITE), OrderScore(list[i], WHITE));
  // The quiet list alone comes in the same order.
  MoveList quiets;
  ASSERT_EQ(OrderedQuiets(Board.pos, Board.mailbox, quiets, WHITE), 20);
  EXPECT_EQ(Texts(quiets, 20), Texts(list, 20));
}

TEST(MoveOrder, CapturesByVictimThenByTheCheaperPieceAfter) {
  struct Case { const char* fen; const char* lastMoves; const char* move; int score; };
  const Case cases[] = {
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "", "a7b8q", 16 * 600 - 1200},  // capture-promotion: the queen after it
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "", "a7a8q", 1025},  // push-promotion: the queen's square gain
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "", "e1d2", -18400},  // 16 * 100 - 20000, in 16 bits
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", "e5d6", EN_PASSANT_SCORE},
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    PlayMoves(c.lastMoves);
    MoveList list;
    const int n = OrderedMoves(Board.pos, Board.mailbox, list, Board.side, Board.lastMove);
    const auto it = std::find_if(list.begin(), list.begin() + n, [&](Move m) { return MoveText(m) == c.move; });
    ASSERT_NE(it, list.begin() + n) << c.move;
    EXPECT_EQ(OrderScore(*it, Board.side), c.score) << c.move;
  }
  // Queen takes rook before pawn takes knight, and the pawn takes the knight
  // before the queen does: victim first, then the cheaper piece.
  SetUpFen("4k3/8/2r5/8/Q3n3/3P4/8/4K3 w - - 0 1");
  MoveList list;
  ASSERT_EQ(OrderedCaptures(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 3);
  EXPECT_EQ(Texts(list, 3), (std::vector<std::string>{"a4c6", "d3e4", "a4e4"}));
}

TEST(MoveOrder, CastlingCountsFromTheSquaresKingAndRookLeave) {
  SetUpFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  MoveList list;
  const int n = OrderedQuiets(Board.pos, Board.mailbox, list, WHITE);
  for (const char* text : {"e1g1", "e1c1"}) {
    const auto it = std::find_if(list.begin(), list.begin() + n, [&](Move m) { return MoveText(m) == std::string(text); });
    ASSERT_NE(it, list.begin() + n) << text;
    const int from = MoveFrom(*it), to = MoveTo(*it);
    const int rookFrom = to > from ? H1 : A1, rookTo = to > from ? F1 : D1;
    EXPECT_EQ(OrderScore(*it, WHITE), SquareValue(WHITE, KING, from) - SquareValue(WHITE, KING, to) +
                                          SquareValue(WHITE, ROOK, rookFrom) - SquareValue(WHITE, ROOK, rookTo))
        << text;
  }
}

TEST(MoveOrder, TheRootListCarriesItsScoresAndIsResortedByThem) {
  SetUpFen(START_FEN);
  MoveList root, plain;
  const int n = OrderedRootMoves(Board.pos, Board.mailbox, root, WHITE, NO_MOVE);
  ASSERT_EQ(OrderedMoves(Board.pos, Board.mailbox, plain, WHITE, NO_MOVE), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(SameMove(root[i], plain[i]));
    EXPECT_EQ(MoveScore(root[i]), OrderScore(root[i], WHITE));
  }
  // New scores for the last two moves bring them to the front, best first.
  root[n - 1] = WithScore(root[n - 1], 500);
  root[n - 2] = WithScore(root[n - 2], 400);
  const Move best = root[n - 1], second = root[n - 2];
  OrderRootMoves(root, n);
  EXPECT_EQ(root[0], best);
  EXPECT_EQ(root[1], second);
  for (int i = 1; i < n; ++i) EXPECT_GE(MoveScore(root[i - 1]), MoveScore(root[i]));
}

}  // namespace
