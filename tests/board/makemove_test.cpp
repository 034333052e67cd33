// Make and unmake: every word restored, castling and en passant and promotion
// boards, and the corner-capture rule for castle rights.
#include "board/makemove.h"

#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

TEST(MakeMove, UnmakeRestoresEveryWordForEveryLegalMove) {
  const char* fens[] = {START_FEN, KIWIPETE_FEN, PROMOTIONS_FEN, CHECKS_FEN};
  for (const char* fen : fens) {
    SetUpFen(fen);
    const Position pos = GamePosition;
    const Mailbox box = GameMailbox;
    MoveList list;
    const int n = GenerateMoves(GamePosition, GameMailbox, list, SideToMove, LastMove);
    for (int i = 0; i < n; ++i) {
      MakeMove(GamePosition, GameMailbox, list[i], SideToMove, 1, LastMove);
      EXPECT_EQ(GamePosition[EMPTY], 0u);
      EXPECT_EQ(GamePosition[HASH_KEY], HashKeyOf(GamePosition, !SideToMove, list[i])) << MoveText(list[i]);
      UnmakeMove(GamePosition, GameMailbox, list[i], SideToMove, 1, pos[HASH_KEY]);
      ASSERT_EQ(GamePosition, pos) << fen << " " << MoveText(list[i]);
      ASSERT_EQ(GameMailbox, box) << fen << " " << MoveText(list[i]);
    }
  }
}

TEST(MakeMove, CastlingMovesTheRookAndClearsBothRights) {
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Position before = GamePosition;
  const Move kingSide = ParseLegalMove("e1g1", GamePosition, GameMailbox, WHITE, NO_MOVE);
  MakeMove(GamePosition, GameMailbox, kingSide, WHITE, 1, NO_MOVE);
  EXPECT_EQ(GameMailbox[6], uint64_t(KING));
  EXPECT_EQ(GameMailbox[5], uint64_t(ROOK));
  EXPECT_EQ(GameMailbox[7], uint64_t(EMPTY));
  EXPECT_EQ(GamePosition[CASTLE_RIGHTS], uint64_t(CASTLE_BK | CASTLE_BQ));
  UnmakeMove(GamePosition, GameMailbox, kingSide, WHITE, 1, before[HASH_KEY]);
  EXPECT_EQ(GamePosition[CASTLE_RIGHTS], 15u);
  EXPECT_EQ(GamePosition, before);
  // Queen side: the rook's key terms are those of a1 and d1.
  const Move queenSide = ParseLegalMove("e1c1", GamePosition, GameMailbox, WHITE, NO_MOVE);
  MakeMove(GamePosition, GameMailbox, queenSide, WHITE, 1, NO_MOVE);
  EXPECT_EQ(GameMailbox[3], uint64_t(ROOK));
  EXPECT_EQ(GameMailbox[0], uint64_t(EMPTY));
  const uint64_t kingTerms = PieceKey(PieceKind(WHITE, KING), 4) ^ PieceKey(PieceKind(WHITE, KING), 2);
  const uint64_t rookTerms = PieceKey(PieceKind(WHITE, ROOK), 0) ^ PieceKey(PieceKind(WHITE, ROOK), 3);
  EXPECT_EQ(GamePosition[HASH_KEY] ^ before[HASH_KEY],
            kingTerms ^ rookTerms ^ CastleRightsKey(CASTLE_WK | CASTLE_WQ) ^ TurnKey());
}

TEST(MakeMove, EnPassantAndPromotionBoards) {
  SetUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  PlayMoves("d7d5");
  const Position before = GamePosition;
  const Mailbox box = GameMailbox;
  const Move ep = ParseLegalMove("e5d6", GamePosition, GameMailbox, WHITE, LastMove);
  ASSERT_NE(ep, NO_MOVE);
  EXPECT_EQ(MoveCapsq(ep), 35);
  MakeMove(GamePosition, GameMailbox, ep, WHITE, 1, LastMove);
  EXPECT_EQ(GameMailbox[35], uint64_t(EMPTY));
  EXPECT_FALSE(GamePosition[PAWN] & SetMask[35]);
  EXPECT_EQ(GameMailbox[43], uint64_t(PAWN));
  UnmakeMove(GamePosition, GameMailbox, ep, WHITE, 1, before[HASH_KEY]);
  EXPECT_EQ(GamePosition, before);
  EXPECT_EQ(GameMailbox, box);

  SetUpFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const Position p0 = GamePosition;
  const Move promo = ParseLegalMove("a7a8q", GamePosition, GameMailbox, WHITE, NO_MOVE);
  MakeMove(GamePosition, GameMailbox, promo, WHITE, 1, NO_MOVE);
  EXPECT_FALSE(GamePosition[PAWN] & SetMask[48]);
  EXPECT_TRUE(GamePosition[QUEEN] & GamePosition[WHITE] & SetMask[56]);
  EXPECT_EQ(GameMailbox[56], uint64_t(QUEEN));
  UnmakeMove(GamePosition, GameMailbox, promo, WHITE, 1, p0[HASH_KEY]);
  EXPECT_EQ(GamePosition, p0);
}

// A rook captured on its corner takes its side's right with it: a rook that
// later comes back to the corner cannot castle, and the key stays the Polyglot key.
TEST(MakeMove, CaptureOnACornerClearsThatCornersRight) {
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  PlayMoves("h8h1");
  EXPECT_EQ(GamePosition[CASTLE_RIGHTS], uint64_t(CASTLE_WQ | CASTLE_BQ));
  EXPECT_EQ(GamePosition[HASH_KEY], HashKeyOf(GamePosition, SideToMove, LastMove));
  // A black bishop takes the h1 rook, a white rook comes back to h1: no castling.
  SetUpFen("b3k3/8/8/8/8/8/8/R3K2R b KQ - 0 1");
  PlayMoves("a8h1 a1a2 h1a8 a2h2 e8d8 h2h1 d8e8");
  EXPECT_EQ(GamePosition[CASTLE_RIGHTS], 0u);
  EXPECT_EQ(GamePosition[HASH_KEY], HashKeyOf(GamePosition, SideToMove, LastMove));
  for (const std::string& text : GeneratedTexts()) EXPECT_NE(text, "e1g1");
  // A rook taking a rook on its corner clears both corners' rights.
  SetUpFen("rn2k3/8/8/8/8/8/8/R3K3 w Qq - 0 1");
  PlayMoves("a1a8");
  EXPECT_EQ(GamePosition[CASTLE_RIGHTS], 0u);
  EXPECT_EQ(GamePosition[HASH_KEY], HashKeyOf(GamePosition, SideToMove, LastMove));
}

}  // namespace
