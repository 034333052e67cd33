// Alpha-beta and quiescence nodes: mate distance, mate and stalemate,
// repetition, check extension, the table's score and move, the null move's
// conditions and reductions, and the nodes that are not counted.
#include <optional>

#include "board/hash.h"
#include "eval/evaluate.h"
#include "common/search_fixture.h"

namespace {

using AlphaBetaTest = SearchTest;

// Ply of a child of the root at the fixture's game ply, 40.
constexpr int PLY = 41;
// A quiet king move, standing in for the move that produced a position.
constexpr Move KING_STEP = PackMove(1, 2, 2, KING, KING, EMPTY, 0);

// AlphaBeta on the game position, counted, null moves allowed.
int Search(int depth, int alpha, int beta, Move lastMove = KING_STEP, bool allowNull = true) {
  return AlphaBetaOnBoard(Board.side, depth, PLY, lastMove, alpha, beta, true, allowNull);
}

TEST_F(AlphaBetaTest, AMatedReplyGainsAPointInTheLoopButNotAsTheHashMove) {
  // Black's only move Ka7 is answered by Ra1#.
  SetUpFen("k7/2K5/8/8/8/8/8/7R b - - 0 1");
  EXPECT_EQ(Search(2, -32000, 32000), -29999);
  TTAllocate();
  TTStore(Board.pos[HASH_KEY], MoveNamed("a8a7"), 0, TT_EXACT, 1);  // shallower: gives its move only
  EXPECT_EQ(Search(2, -32000, 32000), -30000);
}

TEST_F(AlphaBetaTest, MateAndStalemateWhateverTheWindow) {
  struct Case { const char* fen; int depth, score; };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 0, -30000}, {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 3, -30000},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1, 0},          {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4, 0},
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    for (const auto& [alpha, beta] : {std::pair{-32000, 32000}, std::pair{100, 200}, std::pair{-200, -199}}) {
      EXPECT_EQ(Search(c.depth, alpha, beta), c.score) << c.fen << " depth " << c.depth << " window " << alpha;
    }
  }
}

TEST_F(AlphaBetaTest, ThirdOccurrenceWithTheSameSideToMoveIsADraw) {
  SetUpFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");  // mate in one for the side to move
  const HashKey key = Board.pos[HASH_KEY];
  // floor: the game's repetition floor; the slots below it are never looked at.
  struct Case { std::vector<int> earlier; int floor; int score; };
  const Case cases[] = {
      {{PLY - 2, PLY - 4}, 0, 0},  {{PLY - 4, PLY - 40}, 0, 0}, {{PLY - 2}, 0, 30000},
      {{PLY - 1, PLY - 3}, 0, 30000}, {{}, 0, 30000},
      {{PLY - 4, PLY - 40}, PLY - 40, 0}, {{PLY - 4, PLY - 40}, PLY - 39, 30000},
  };
  for (const Case& c : cases) {
    Game.keys.fill(0);
    for (const int slot : c.earlier) Game.keys[slot] = key;
    Game.floor = c.floor;
    TTAllocate();
    NodeCount = 0;
    EXPECT_EQ(Search(1, -32000, 32000), c.score) << c.earlier.size() << " floor " << c.floor;
    if (c.score == 0) {
      EXPECT_EQ(NodeCount, 0u);  // the draw is seen before the node is counted
    }
  }
}

TEST_F(AlphaBetaTest, ASideInCheckAtTheHorizonIsSearchedOnePlyDeep) {
  // White is in check; every evasion loses material, which only a search of
  // the evasions shows (the capture search has no capture to try here).
  SetUpFen("k7/8/8/1n6/3Q4/8/1p6/r6K w - - 0 1");
  int best = -32000;
  MoveList list;
  const int n = GenerateMoves(Board.pos, Board.mailbox, list, Board.side, KING_STEP);
  const HashKey key = Board.pos[HASH_KEY];
  for (int i = 0; i < n; ++i) {
    MakeMove(Board.pos, Board.mailbox, list[i], Board.side, WITH_KEY, KING_STEP);
    best = std::max(best, -QuiesceOnBoard(!Board.side, list[i], -32000, 32000, false));
    UnmakeMove(Board.pos, Board.mailbox, list[i], Board.side, WITH_KEY, key);
  }
  const int standing = QuiesceOnBoard(Board.side, KING_STEP, -32000, 32000, false);
  ASSERT_NE(best, standing);
  EXPECT_EQ(Search(0, -32000, 32000), best);
}

TEST_F(AlphaBetaTest, TableScoresNeedAGreaterDepthAndMovesMustBeLegal) {
  SetUpFen(KNIGHTS_OPENING_FEN);
  const HashKey key = Board.pos[HASH_KEY];
  const Position before = Board.pos;
  NodeCount = 0;
  const int fresh = Search(3, -32000, 32000);
  const uint32_t freshNodes = NodeCount;
  ASSERT_LT(fresh, 700);

  // A deeper lower bound at or above beta answers at once.
  TTAllocate();
  TTStore(key, MoveNamed("d2d4"), 700, TT_LOWER, 4);
  NodeCount = 0;
  EXPECT_EQ(Search(3, -100, 600), 700);
  EXPECT_EQ(NodeCount, 1u);
  // Inside the window it raises alpha, and no move beats it: fail-hard low.
  EXPECT_EQ(Search(3, -32000, 32000), 700);
  // At equal depth it gives no score.
  TTAllocate();
  TTStore(key, MoveNamed("d2d4"), 700, TT_LOWER, 3);
  EXPECT_EQ(Search(3, -32000, 32000), fresh);
  // A move that is not legal here (as a key collision would bring) is not played.
  TTAllocate();
  TTStore(key, PackMove(0, 63, 63, QUEEN, QUEEN, EMPTY, 15), 0, TT_EXACT, 1);
  NodeCount = 0;
  EXPECT_EQ(Search(3, -32000, 32000), fresh);
  EXPECT_EQ(NodeCount, freshNodes);
  EXPECT_EQ(Board.pos, before);
}

TEST_F(AlphaBetaTest, ExactAndLowerBoundsAreStoredButFailLowsAreNot) {
  SetUpFen(KNIGHTS_OPENING_FEN);
  const HashKey key = Board.pos[HASH_KEY];
  const int exact = Search(2, -32000, 32000);
  std::optional<TTEntry> e = TTProbe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->bound, TT_EXACT);
  EXPECT_EQ(e->score, exact);
  EXPECT_EQ(e->depth, 2);
  EXPECT_TRUE(IsLegalMove(Board.pos, Board.mailbox, Board.side, KING_STEP, e->move));

  TTAllocate();
  EXPECT_EQ(Search(2, exact + 50, exact + 51), exact + 50);  // fail low: alpha returned
  EXPECT_FALSE(TTProbe(key));

  TTAllocate();
  const int cut = Search(2, exact - 51, exact - 50);
  EXPECT_GE(cut, exact - 50);
  e = TTProbe(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->bound, TT_LOWER);
  EXPECT_EQ(e->score, cut);
}

// Both queens face each other: after a pass, Black takes the white queen, so
// the null-move child cuts and leaves a lower bound under the passed key.
constexpr const char* QUEENS = "3q2k1/ppp5/8/8/3Q4/8/PPP5/6K1 w - - 0 1";

// The table entry left by the null-move child of the game position, if any.
std::optional<TTEntry> NullChildEntry() { return TTProbe(Board.pos[HASH_KEY] ^ TurnKey()); }

TEST_F(AlphaBetaTest, NullMoveIsTriedOnlyUnderAllItsConditions) {
  struct Case { const char* why; const char* fen; int depth, alpha, beta; Move lastMove; bool allowNull; bool tried; };
  const Case cases[] = {
      {"all conditions hold", QUEENS, 3, 0, 1, KING_STEP, true, true},
      {"after a null move", QUEENS, 3, 0, 1, NO_MOVE, true, false},
      {"null moves switched off", QUEENS, 3, 0, 1, KING_STEP, false, false},
      {"not a null window", QUEENS, 3, -1, 1, KING_STEP, true, false},
      {"depth below 3", QUEENS, 2, 0, 1, KING_STEP, true, false},
      {"beta at the mate threshold", QUEENS, 3, 28999, 29000, KING_STEP, true, false},
      {"beta just below it", QUEENS, 3, 28998, 28999, KING_STEP, true, true},
      {"side to move in check", "3q2k1/ppp5/8/8/3Q4/6r1/PPP5/6K1 w - - 0 1", 3, 0, 1, KING_STEP, true, false},
      {"Black has king and queen only", "3q2k1/8/8/8/3Q4/8/PPP5/6K1 w - - 0 1", 3, 0, 1, KING_STEP, true, false},
      {"White has king and queen only", "3q2k1/ppp5/8/8/3Q4/8/8/6K1 w - - 0 1", 3, 0, 1, KING_STEP, true, false},
      {"Black has three pieces", "3q2k1/p7/8/8/3Q4/8/PPP5/6K1 w - - 0 1", 3, 0, 1, KING_STEP, true, true},
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    TTAllocate();
    Search(c.depth, c.alpha, c.beta, c.lastMove, c.allowNull);
    EXPECT_EQ(NullChildEntry().has_value(), c.tried) << c.why;
  }
}

TEST_F(AlphaBetaTest, NullMoveIsNotTriedWhenTheSideNotToMoveIsInCheck) {
  // Black's king on h8 stands in check from the white queen, with White to move.
  SetUpFen("3q3k/ppp5/8/8/3Q4/8/PPP5/6K1 b - - 0 1");
  Board.side = WHITE;
  Board.pos[HASH_KEY] = HashKeyOf(Board.pos, WHITE, NO_MOVE);
  Search(3, 0, 1);
  EXPECT_FALSE(NullChildEntry());
}

TEST_F(AlphaBetaTest, NullMoveReductionAndItsFloor) {
  SetUpFen(QUEENS);
  struct Case { int depth, childDepth; };
  for (const Case c : {Case{3, 1}, Case{4, 1}, Case{5, 1}, Case{6, 2}, Case{7, 2}, Case{8, 3}}) {
    TTAllocate();
    Search(c.depth, 0, 1);
    std::optional<TTEntry> e = NullChildEntry();
    ASSERT_TRUE(e) << c.depth;
    EXPECT_EQ(e->depth, c.childDepth) << c.depth;
  }
}

TEST_F(AlphaBetaTest, AVerifiedNullMoveReturnsTheVerificationScore) {
  // White is a queen up: the pass fails high, and the depth-1 verification
  // without null moves (max(1, 3 - 6)) confirms it; its score is the result.
  SetUpFen("6k1/ppp5/8/8/3Q4/8/PPP5/6K1 w - - 0 1");
  const int verification = Search(1, 0, 1, KING_STEP, false);
  ASSERT_GE(verification, 1);
  TTAllocate();
  const int withoutNull = Search(3, 0, 1, KING_STEP, false);
  ASSERT_NE(withoutNull, verification);
  TTAllocate();
  EXPECT_EQ(Search(3, 0, 1), verification);
}

TEST_F(AlphaBetaTest, UncountedSearchesLeaveTheNodeCount) {
  SetUpFen(KNIGHTS_OPENING_FEN);
  const Position before = Board.pos;
  NodeCount = 123;
  const Move move = IidSearchOnBoard(Board.side, 3, PLY, KING_STEP, -32000, 32000);
  EXPECT_TRUE(IsLegalMove(Board.pos, Board.mailbox, Board.side, KING_STEP, move));
  AlphaBetaOnBoard(Board.side, 3, PLY, KING_STEP, -32000, 32000, false, true);
  QuiesceOnBoard(Board.side, KING_STEP, -32000, 32000, false);
  EXPECT_EQ(NodeCount, 123u);
  EXPECT_EQ(Board.pos, before);
  AlphaBetaOnBoard(Board.side, 3, PLY, KING_STEP, -32000, 32000, true, true);
  EXPECT_GT(NodeCount, 123u);
}

TEST_F(AlphaBetaTest, TheCaptureSearchLeavesBoardAndKeyAsItFoundThem) {
  // Captures of every kind: en passant (after d7d5), a capture that promotes,
  // captures on the rooks' corners that take castle rights.
  SetUpFen("r3k2r/1P1p2b1/8/4P3/8/8/6p1/R3K2R b KQkq - 0 1");
  PlayMoves("d7d5");
  const Position before = Board.pos;
  const Mailbox mailboxBefore = Board.mailbox;
  for (const int countNodes : {0, 1}) {
    QuiesceOnBoard(Board.side, Board.lastMove, -32000, 32000, countNodes);
    EXPECT_EQ(Board.pos, before);
    EXPECT_EQ(Board.mailbox, mailboxBefore);
    EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, Board.side, Board.lastMove));
  }
}

TEST_F(AlphaBetaTest, QuiesceStandsPatFailHardAndScoresMate) {
  SetUpFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");  // no capture for White
  const int e = Score16(Evaluate(Board.pos, Board.mailbox, WHITE, false));
  EXPECT_EQ(QuiesceOnBoard(WHITE, NO_MOVE, -32000, 32000, true), e);
  EXPECT_EQ(QuiesceOnBoard(WHITE, NO_MOVE, e + 10, e + 20, true), e);       // below alpha: e itself
  EXPECT_EQ(QuiesceOnBoard(WHITE, NO_MOVE, e - 20, e - 10, true), e - 10);  // at beta: beta
  SetUpFen("4k3/8/8/8/8/8/4p3/4K3 b - - 0 1");  // the same seen from Black
  const int b = -int16_t(Evaluate(Board.pos, Board.mailbox, BLACK, false));
  EXPECT_EQ(QuiesceOnBoard(BLACK, NO_MOVE, -32000, 32000, true), b);
  // In check, with one capture (the queen takes the checking rook and is
  // taken back): no stand pat, so the poor capture's score, or alpha as received.
  SetUpFen("4k3/8/8/3p4/4r3/3Q4/8/4K3 w - - 0 1");
  const int standing = Score16(Evaluate(Board.pos, Board.mailbox, WHITE, false));
  const int captured = QuiesceOnBoard(WHITE, NO_MOVE, -32000, 32000, true);
  EXPECT_GT(standing, 0);
  EXPECT_LT(captured, 0);
  EXPECT_EQ(QuiesceOnBoard(WHITE, NO_MOVE, 0, 32000, true), 0);
  SetUpFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  for (const auto& [alpha, beta] : {std::pair{-32000, 32000}, std::pair{500, 600}, std::pair{-30001, -30000}}) {
    EXPECT_EQ(QuiesceOnBoard(BLACK, NO_MOVE, alpha, beta, true), -30000);
  }
}

}  // namespace
