// Make and unmake: every word restored, castling and en passant and promotion
// boards, and the corner-capture rule for castle rights.
#include "board/makemove.h"

#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace {

TEST(MakeMove, UnmakeRestoresEveryWordForEveryLegalMove) {
  const char* fens[] = {START_FEN, KIWIPETE_FEN, PROMOTIONS_FEN, CHECKS_FEN};
  for (const char* fen : fens) {
    SetUpFen(fen);
    const Position pos = Board.pos;
    const Mailbox box = Board.mailbox;
    MoveList list;
    const int n = GenerateMoves(Board.pos, Board.mailbox, list, Board.side, Board.lastMove);
    for (int i = 0; i < n; ++i) {
      MakeMove(Board.pos, Board.mailbox, list[i], Board.side, WITH_KEY, Board.lastMove);
      EXPECT_EQ(Board.pos[EMPTY], 0u);
      EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, !Board.side, list[i])) << MoveText(list[i]);
      UnmakeMove(Board.pos, Board.mailbox, list[i], Board.side, WITH_KEY, pos[HASH_KEY]);
      ASSERT_EQ(Board.pos, pos) << fen << " " << MoveText(list[i]);
      ASSERT_EQ(Board.mailbox, box) << fen << " " << MoveText(list[i]);
    }
  }
}

TEST(MakeMove, CastlingMovesTheRookAndClearsBothRights) {
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Position before = Board.pos;
  const Move kingSide = ParseLegalMove("e1g1", Board.pos, Board.mailbox, WHITE, NO_MOVE);
  MakeMove(Board.pos, Board.mailbox, kingSide, WHITE, WITH_KEY, NO_MOVE);
  EXPECT_EQ(Board.mailbox[6], uint64_t(KING));
  EXPECT_EQ(Board.mailbox[5], uint64_t(ROOK));
  EXPECT_EQ(Board.mailbox[7], uint64_t(EMPTY));
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], uint64_t(CASTLE_BK | CASTLE_BQ));
  UnmakeMove(Board.pos, Board.mailbox, kingSide, WHITE, WITH_KEY, before[HASH_KEY]);
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], 15u);
  EXPECT_EQ(Board.pos, before);
  // Queen side: the rook's key terms are those of a1 and d1.
  const Move queenSide = ParseLegalMove("e1c1", Board.pos, Board.mailbox, WHITE, NO_MOVE);
  MakeMove(Board.pos, Board.mailbox, queenSide, WHITE, WITH_KEY, NO_MOVE);
  EXPECT_EQ(Board.mailbox[3], uint64_t(ROOK));
  EXPECT_EQ(Board.mailbox[0], uint64_t(EMPTY));
  const uint64_t kingTerms = PieceKey(PieceKind(WHITE, KING), 4) ^ PieceKey(PieceKind(WHITE, KING), 2);
  const uint64_t rookTerms = PieceKey(PieceKind(WHITE, ROOK), 0) ^ PieceKey(PieceKind(WHITE, ROOK), 3);
  EXPECT_EQ(Board.pos[HASH_KEY] ^ before[HASH_KEY],
            kingTerms ^ rookTerms ^ CastleRightsKey(CASTLE_WK | CASTLE_WQ) ^ TurnKey());
}

TEST(MakeMove, EnPassantAndPromotionBoards) {
  SetUpFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  PlayMoves("d7d5");
  const Position before = Board.pos;
  const Mailbox box = Board.mailbox;
  const Move ep = ParseLegalMove("e5d6", Board.pos, Board.mailbox, WHITE, Board.lastMove);
  ASSERT_NE(ep, NO_MOVE);
  EXPECT_EQ(MoveCapsq(ep), 35);
  MakeMove(Board.pos, Board.mailbox, ep, WHITE, WITH_KEY, Board.lastMove);
  EXPECT_EQ(Board.mailbox[35], uint64_t(EMPTY));
  EXPECT_FALSE(Board.pos[PAWN] & SetMask[35]);
  EXPECT_EQ(Board.mailbox[43], uint64_t(PAWN));
  UnmakeMove(Board.pos, Board.mailbox, ep, WHITE, WITH_KEY, before[HASH_KEY]);
  EXPECT_EQ(Board.pos, before);
  EXPECT_EQ(Board.mailbox, box);

  SetUpFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const Position p0 = Board.pos;
  const Move promo = ParseLegalMove("a7a8q", Board.pos, Board.mailbox, WHITE, NO_MOVE);
  MakeMove(Board.pos, Board.mailbox, promo, WHITE, WITH_KEY, NO_MOVE);
  EXPECT_FALSE(Board.pos[PAWN] & SetMask[48]);
  EXPECT_TRUE(Board.pos[QUEEN] & Board.pos[WHITE] & SetMask[56]);
  EXPECT_EQ(Board.mailbox[56], uint64_t(QUEEN));
  UnmakeMove(Board.pos, Board.mailbox, promo, WHITE, WITH_KEY, p0[HASH_KEY]);
  EXPECT_EQ(Board.pos, p0);
}

// A rook captured on its corner takes its side's right with it: a rook that
// later comes back to the corner cannot castle, and the key stays the Polyglot key.
TEST(MakeMove, CaptureOnACornerClearsThatCornersRight) {
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  PlayMoves("h8h1");
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], uint64_t(CASTLE_WQ | CASTLE_BQ));
  EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, Board.side, Board.lastMove));
  // A black bishop takes the h1 rook, a white rook comes back to h1: no castling.
  SetUpFen("b3k3/8/8/8/8/8/8/R3K2R b KQ - 0 1");
  PlayMoves("a8h1 a1a2 h1a8 a2h2 e8d8 h2h1 d8e8");
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], 0u);
  EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, Board.side, Board.lastMove));
  for (const std::string& text : GeneratedTexts()) EXPECT_NE(text, "e1g1");
  // A rook taking a rook on its corner clears both corners' rights.
  SetUpFen("rn2k3/8/8/8/8/8/8/R3K3 w Qq - 0 1");
  PlayMoves("a1a8");
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], 0u);
  EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, Board.side, Board.lastMove));
}

}  // namespace
