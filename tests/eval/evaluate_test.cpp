// Static scores of hand-checked positions, the square-value orientation, and
// the mate test.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "common/board_fixture.h"
#include "eval/evaluate.h"

namespace {


struct EvalCase {
  const char* fen;
  int score;
};

// Scores with the mate test off, worked out by hand from the tables.
const EvalCase STATIC_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 18},
    {"4k3/8/8/8/8/8/8/3QK3 w - -", 1200},
    {"4k3/8/8/8/8/8/4P3/4K3 w - -", 100},      // e2 pawn: -5 + 5; the kings cancel
    {"4k3/8/8/8/8/4P3/4P3/4K3 w - -", 197},    // 100 + 107 - 10 for the pawn with a pawn behind it
    {"4k3/8/8/8/8/4p3/4P3/4K3 w - -", -35},    // 100 - 10 blocked; Black's e3 reads d6: 135 - 10
    {"4k3/4p3/4p3/8/8/8/8/4K3 w - -", -197},   // the mirror of the doubled pawns
    {"4k3/8/8/8/8/4B3/8/2B1K3 w - -", 860},    // two dark bishops: 395 + 415 + 50
    {"4k3/8/8/8/8/4B3/8/2B1KB2 w - -", 1255},  // three bishops, one pair bonus
    {"4k3/8/8/8/8/8/8/1N2K3 w - -", 340},      // knight b1 360, no pawns: -20
    {"4k3/8/8/8/8/8/8/R3K3 w - -", 615},       // rook a1 600, no pawns: +15
    {"r3k3/8/8/8/8/8/8/4K3 w - -", -615},      // Black rook a8 reads h1
    {"4k3/8/8/8/8/8/PPPPPPPP/4K2R w - -", 1401},  // pawns 810, rook h1 600 with 8 pawns: -9
    // Lone kings: only the common table counts.
    {"8/K7/8/8/8/8/8/7k w - -", 5},
    {"8/8/2k5/8/1K6/8/8/8 w - -", -5},
    {"8/8/2K5/8/8/8/8/k7 b - -", 10},
    // Outside the preconditions: pawns on the first and last ranks, nine pawns.
    {"7P/8/8/8/8/8/8/k3K2p w - -", 5},
    {"4k3/8/8/8/8/P7/PPPPPPPP/1N2K3 w - -", 1274},
};

TEST(Evaluate, StaticScoresOfHandCheckedPositions) {
  for (const EvalCase& c : STATIC_CASES) {
    FenPosition b = BoardFromFen(c.fen);
    EXPECT_EQ(Evaluate(b.pos, b.mailbox, b.side, false), c.score) << c.fen;
  }
}

TEST(SquareValue, WhiteReadsThePrintedBoardAndBlackItsHalfTurn) {
  for (int code = PAWN; code <= KING; ++code)
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(SquareValue(WHITE, code, sq), SquareValue(BLACK, code, sq ^ 63));
  // Spot checks of the orientation against the printed boards: piece value,
  // the piece's own board, the common board.
  struct Case { int side, code, sq, value; };
  const Case cases[] = {
      {WHITE, PAWN, E2, 100},     // -5 + 5
      {WHITE, PAWN, E4, 118},     // 8 + 10
      {BLACK, PAWN, E3, 135},     // reads d6: 30 + 5
      {WHITE, QUEEN, H4, 1200},   // the queen board is not symmetric
      {WHITE, QUEEN, A4, 1195},
      {BLACK, QUEEN, A5, 1200},   // reads h4
      {BLACK, QUEEN, H5, 1195},   // reads a4
      {BLACK, KNIGHT, B8, 360},   // reads g1: -40 + 0
      {WHITE, KING, E1, 20005},   // the common board only
      {WHITE, ROOK, G7, 610},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SquareValue(c.side, c.code, c.sq), c.value) << c.side << " " << c.code << " " << c.sq;
  }
  EXPECT_EQ(PieceValue[KING], 20000);
  EXPECT_EQ(PieceValue[KNIGHT], PieceValue[BISHOP]);
}

struct MateCase {
  const char* fen;
  int withTest;
  int withoutTest;
};

const MateCase MATE_CASES[] = {
    // White king h1 checked by a queen that the king on f3 protects.
    {"8/8/8/8/8/5k2/6q1/7K w - -", -30000, -1210},
    // The same with a rook on a2 that takes the queen.
    {"8/8/8/8/8/5k2/R5q1/7K w - -", -600, -600},
    // Stalemate: the test does not look at check.
    {"7k/8/6Q1/8/8/8/8/K7 b - -", 30000, 1200},
    // Black checkmated.
    {"7k/6Q1/5K2/8/8/8/8/8 b - -", 30000, 1210},
    // Only an en-passant capture (c5xb6) answers the check; the test lists none.
    {"7k/8/p1n5/1pP5/K7/7r/8/8 w - -", -30000, -1122},
};

TEST(Evaluate, MateTestScoresSideWithoutLegalMoveAndLeavesTheBoard) {
  InitBoardTables();
  for (const MateCase& c : MATE_CASES) {
    FenPosition b = BoardFromFen(c.fen);
    const Position before = b.pos;
    const Mailbox beforeBox = b.mailbox;
    EXPECT_EQ(Evaluate(b.pos, b.mailbox, b.side, true), c.withTest) << c.fen;
    EXPECT_EQ(b.pos, before) << c.fen;
    EXPECT_EQ(b.mailbox, beforeBox) << c.fen;
    EXPECT_EQ(Evaluate(b.pos, b.mailbox, b.side, false), c.withoutTest) << c.fen;
  }
}

}  // namespace
