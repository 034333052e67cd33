// Polyglot keys: published vectors, the en-passant rule, and the incremental
// key equal to the key from scratch after every move of varied games.
#include "board/hash.h"

#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace {

struct KeyCase {
  const char* moves;
  uint64_t key;
};

const KeyCase GAME_KEYS[] = {
    {"", 0x463b96181691fc9cULL},
    {"e2e4", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ULL},
};

TEST(Hash, PublishedPolyglotKeys) {
  for (const KeyCase& c : GAME_KEYS) {
    SetUpFen(START_FEN);
    PlayMoves(c.moves);
    EXPECT_EQ(Board.pos[HASH_KEY], c.key) << c.moves;
    EXPECT_EQ(HashKeyOf(Board.pos, Board.side, Board.lastMove), c.key) << c.moves;
  }
}

TEST(Hash, EnPassantTermOnlyBesideThePushedPawnOnItsRank) {
  // e4 d5 e5 h5: no white pawn beside h5.
  SetUpFen(START_FEN);
  PlayMoves("e2e4 d7d5 e4e5 h7h5");
  EXPECT_FALSE(HasEnPassantTerm(Board.pos, WHITE, Board.lastMove));
  // Black a7-a5 beside a white pawn on b5: the term of file a.
  SetUpFen("4k3/p7/8/1P6/8/8/8/4K3 b - - 0 1");
  PlayMoves("a7a5");
  EXPECT_TRUE(HasEnPassantTerm(Board.pos, WHITE, Board.lastMove));
  EXPECT_EQ(HashKeyOf(Board.pos, WHITE, Board.lastMove) ^ HashKeyOf(Board.pos, WHITE, NO_MOVE), EnPassantKey(0));
  // White h2-h4 with a black pawn on a5 (next square number, other rank): no term; on g4: the term.
  SetUpFen("4k3/8/8/p7/8/8/7P/4K3 w - - 0 1");
  PlayMoves("h2h4");
  EXPECT_FALSE(HasEnPassantTerm(Board.pos, BLACK, Board.lastMove));
  SetUpFen("4k3/8/8/8/6p1/8/7P/4K3 w - - 0 1");
  PlayMoves("h2h4");
  EXPECT_TRUE(HasEnPassantTerm(Board.pos, BLACK, Board.lastMove));
}

TEST(Hash, SetBoardReadsTheEnPassantFieldByTheSameRule) {
  // After e2e4 with a black pawn on d4 the field e3 adds the term; without one it adds nothing.
  SetUpFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
  const uint64_t with = Board.pos[HASH_KEY];
  SetUpFen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
  EXPECT_EQ(with ^ Board.pos[HASH_KEY], EnPassantKey(4));
  SetUpFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
  EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, BLACK, NO_MOVE));
}

TEST(Hash, CastleRightsContributeTheirKeys) {
  SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const uint64_t all = Board.pos[HASH_KEY];
  PlayMoves("e1f1");
  PlayMoves("e8f8");
  PlayMoves("f1e1 f8e8");
  // Same placement, no rights: differs by exactly the four castle keys.
  EXPECT_EQ(all ^ Board.pos[HASH_KEY], CastleRightsKey(15));
  EXPECT_EQ(CastleRightsKey(15), Random64[768] ^ Random64[769] ^ Random64[770] ^ Random64[771]);
}

// Plays long pseudo-random legal games (castling, en passant, promotions and
// corner captures all occur) and compares the kept key with the key from scratch.
TEST(Hash, IncrementalKeyEqualsKeyFromScratch) {
  const char* starts[] = {START_FEN, KIWIPETE_FEN, PROMOTIONS_FEN, ENDGAME_FEN};
  uint32_t seed = 12345;
  for (const char* fen : starts) {
    for (int game = 0; game < 40; ++game) {
      SetUpFen(fen);
      for (int ply = 0; ply < 120; ++ply) {
        MoveList list;
        const int n = GenerateMoves(Board.pos, Board.mailbox, list, Board.side, Board.lastMove);
        if (n == 0) break;
        seed = seed * 1103515245u + 12345u;
        const Move m = list[(seed >> 16) % uint32_t(n)];
        MakeMove(Board.pos, Board.mailbox, m, Board.side, WITH_KEY, Board.lastMove);
        Board.lastMove = m;
        Board.side = !Board.side;
        ASSERT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, Board.side, Board.lastMove)) << fen << " ply " << ply;
      }
    }
  }
}

}  // namespace
