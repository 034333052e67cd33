// Legal move generation: counts and generation order, the special moves, the
// castling refusals, checks and pins, and the single-move legality test.
#include "board/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/board_fixture.h"

namespace {

bool Has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST(MoveGen, InitialPositionCountsAndGenerationOrder) {
  SetUpFen(START_FEN);
  MoveList list;
  EXPECT_EQ(GenerateMoves(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 20);
  EXPECT_EQ(GenerateCaptures(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 0);
  ASSERT_EQ(GenerateQuiets(Board.pos, Board.mailbox, list, WHITE), 20);
  // Pawns first, each piece from its lowest target square; the knights last.
  const std::vector<std::string> texts = GeneratedTexts();
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{"a2a3", "a2a4", "b2b3", "b2b4"}));
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"b1a3", "b1c3", "g1f3", "g1h3"}));
  GenerateMoves(Board.pos, Board.mailbox, list, WHITE, NO_MOVE);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(MoveRights(list[i]), 15);
}

TEST(MoveGen, PromotionsAreQueens) {
  SetUpFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  MoveList list;
  ASSERT_EQ(GenerateCaptures(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 1);
  EXPECT_EQ(MoveText(list[0]), "a7b8q");
  EXPECT_EQ(MoveNewpiece(list[0]), QUEEN);
  const int quiets = GenerateQuiets(Board.pos, Board.mailbox, list, WHITE);
  const auto it = std::find_if(list.begin(), list.begin() + quiets, [](Move m) { return MoveText(m) == "a7a8q"; });
  ASSERT_NE(it, list.begin() + quiets);
  EXPECT_EQ(MoveNewpiece(*it), QUEEN);
}

TEST(MoveGen, EnPassantNeedsTheDoublePushAsLastMove) {
  SetUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  PlayMoves("d7d5");
  MoveList list;
  ASSERT_EQ(GenerateCaptures(Board.pos, Board.mailbox, list, WHITE, Board.lastMove), 1);
  EXPECT_EQ(MoveText(list[0]), "e5d6");
  EXPECT_EQ(MoveCapsq(list[0]), 35);
  EXPECT_EQ(GenerateCaptures(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 0);
  // Taking en passant would open the fifth rank to the rook: dropped.
  SetUpFen("4k3/3p4/8/r3P2K/8/8/8/8 b - - 0 1");
  PlayMoves("d7d5");
  EXPECT_EQ(GenerateCaptures(Board.pos, Board.mailbox, list, WHITE, Board.lastMove), 0);
}

TEST(MoveGen, CastlingRefusedWhenAnyTestedSquareIsAttacked) {
  struct Case {
    const char* fen;
    const char* move;
    bool generated;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"4k3/8/8/8/3b4/8/8/4K2R w K - 0 1", "e1g1", false},   // bishop d4 attacks g1
      {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", "e1g1", false},   // bishop g2 attacks h1 and f1
      {"4k3/8/8/8/8/2b5/8/4K2R w K - 0 1", "e1g1", false},   // bishop c3 attacks e1: in check
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"4k2b/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},    // bishop h8 attacks the rook corner a1 only
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},   // rook b8 attacks b1 only
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},    // b1 occupied
  };
  for (const Case& c : cases) {
    SetUpFen(c.fen);
    EXPECT_EQ(Has(GeneratedTexts(), c.move), c.generated) << c.fen;
  }
}

TEST(MoveGen, ChecksAndPinsLeaveOnlyLegalMoves) {
  // Pinned knight on e2 has no moves; the king never steps along the checking ray.
  SetUpFen("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
  for (const std::string& t : GeneratedTexts()) EXPECT_NE(t.substr(0, 2), "e2");
  SetUpFen("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");  // in check along the first rank
  const std::vector<std::string> evasions = GeneratedTexts();
  EXPECT_FALSE(Has(evasions, "e1f1"));
  EXPECT_FALSE(Has(evasions, "e1d1"));
  EXPECT_TRUE(Has(evasions, "e1e2"));
  EXPECT_EQ(evasions.size(), 3u);  // d2, e2, f2
}

// A set-up position with more legal moves than a list holds fills the list
// and no more; the counter still counts them all.
TEST(MoveGen, ListsNeverOverflow) {
  SetUpFen("Q4Q1Q/Q1Q5/4Q1Q1/1Q5Q/7Q/Q6Q/2QQ1Qpp/K6k w - - 0 1");
  MoveList list;
  EXPECT_EQ(GenerateMoves(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), MAX_MOVES);
  EXPECT_EQ(CountLegalMoves(Board.pos, Board.mailbox, WHITE, NO_MOVE), 220);
  EXPECT_EQ(GenerateQuiets(Board.pos, Board.mailbox, list, WHITE) + GenerateCaptures(Board.pos, Board.mailbox, list, WHITE, NO_MOVE), 220);
}

// Every generated move passes the single-move test; altered fields fail it.
TEST(MoveGen, IsLegalMoveAgreesWithTheGenerator) {
  const char* fens[] = {START_FEN, KIWIPETE_FEN, PROMOTIONS_FEN, "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"};
  for (const char* fen : fens) {
    SetUpFen(fen);
    MoveList list;
    const int n = GenerateMoves(Board.pos, Board.mailbox, list, Board.side, NO_MOVE);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(IsLegalMove(Board.pos, Board.mailbox, Board.side, NO_MOVE, list[i]));
    // Every from-to pair the generator does not list is refused.
    for (int from = 0; from < 64; ++from) {
      for (int to = 0; to < 64; ++to) {
        const int piece = int(Board.mailbox[from]);
        if (piece == EMPTY) continue;
        const int newpiece = piece == PAWN && (to >= 56 || to < 8) ? QUEEN : piece;
        const Move m = PackMove(from, to, to, piece, newpiece, Board.mailbox[to], Board.pos[CASTLE_RIGHTS]);
        const bool listed = std::any_of(list.begin(), list.begin() + n, [&](Move g) { return SameMove(g, m); });
        EXPECT_EQ(IsLegalMove(Board.pos, Board.mailbox, Board.side, NO_MOVE, m), listed) << fen << " " << MoveText(m);
      }
    }
  }
}

}  // namespace
