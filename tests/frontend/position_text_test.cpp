// Position text: the FEN reader and its refusals, the set-up of the game
// from it, and the board display.
#include "frontend/position_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/board_fixture.h"
#include "frontend/game.h"

namespace {

TEST(PositionText, InitialPositionDisplayAndState) {
  InitBoardTables();
  Game game;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SetBoard(game, std::string("setboard ") + START_FEN));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "###ABCDEFGH###\n#8 rnbqkbnr\n#7 pppppppp\n#6 --------\n#5 --------\n"
            "#4 --------\n#3 --------\n#2 PPPPPPPP\n#1 RNBQKBNR\n");
  EXPECT_EQ(game.position[CASTLE_RIGHTS], 15u);
  EXPECT_EQ(game.side, WHITE);
  EXPECT_EQ(game.position[HASH_KEY], 0x463b96181691fc9cULL);
}

// The castling field is read by its letters wherever they stand.
TEST(PositionText, CastlingFieldForms) {
  const struct {
    const char* field;
    uint64_t rights;
  } cases[] = {{"KQkq", 15}, {"Kq", CASTLE_WK | CASTLE_BQ}, {"K-kq", 13}, {"----", 0}, {"-", 0}, {"kQ", 6}};
  for (const auto& c : cases) {
    SetUpFen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1");
    EXPECT_EQ(Board.pos[CASTLE_RIGHTS], c.rights) << c.field;
  }
  // Rights whose king or rook is not at home are dropped.
  SetUpFen("r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1");
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], uint64_t(CASTLE_WK | CASTLE_BQ));
  SetUpFen("1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b ---- - 0 1");
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], 0u);
  EXPECT_EQ(Board.side, BLACK);
}

TEST(PositionText, MissingFieldsAndIgnoredEnPassant) {
  SetUpFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  SetUpFen("4k3/8/8/8/8/8/8/R3K3");  // no side, castling or en-passant field
  EXPECT_EQ(Board.side, BLACK);
  EXPECT_EQ(Board.pos[CASTLE_RIGHTS], 0u);
  SetUpFen("4k3/8/8/8/3pP3/8/8/4K3 b - e6 0 1");  // the wrong rank for black to move: ignored
  EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, BLACK, NO_MOVE));
}

// Text the reader refuses, with its reason; the set-up command then changes
// nothing and prints nothing.
TEST(PositionText, RefusedPositionsLeaveTheGameAlone) {
  InitBoardTables();
  Game game;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SetBoard(game, std::string("setboard ") + START_FEN));
  testing::internal::GetCapturedStdout();
  const Position before = game.position;
  const struct {
    const char* fen;
    FenRefusal reason;
  } bad[] = {
      {"", FEN_BAD_PLACEMENT},                                                         // no placement
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", FEN_BAD_PLACEMENT},          // seven ranks
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w - - 0 1", FEN_BAD_PLACEMENT},  // nine ranks
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", FEN_BAD_PLACEMENT},    // nine squares
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", FEN_BAD_PLACEMENT},     // seven squares
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - - 0 1", FEN_BAD_PLACEMENT},    // unknown letter
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", FEN_UNPLAYABLE},       // no black king
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w - - 0 1", FEN_UNPLAYABLE},       // two white kings
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", FEN_UNPLAYABLE},                           // pawn on the first rank
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", FEN_UNPLAYABLE},                           // pawn on the last rank
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", FEN_UNPLAYABLE},                    // nine pawns
      {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", FEN_UNPLAYABLE},                           // side not to move in check
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", FEN_BAD_SIDE},                              // bad side
      {"4k3/8/8/8/8/8/8/4K3 w KQx - 0 1", FEN_BAD_CASTLING},                        // bad castling field
      {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", FEN_BAD_EN_PASSANT},                       // bad en-passant field
      {"4k3/8/8/8/8/8/8/4K3 w - j6 0 1", FEN_BAD_EN_PASSANT},
  };
  for (const auto& c : bad) {
    FenPosition read;
    EXPECT_EQ(ReadFen(c.fen, WHITE, read), c.reason) << c.fen;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SetBoard(game, std::string("setboard ") + c.fen)) << c.fen;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.fen;
    EXPECT_EQ(game.position, before) << c.fen;
  }
}

TEST(PositionText, EveryRefusalHasItsOwnReasonInWords) {
  EXPECT_STREQ(FenRefusalText(FEN_READ), "");
  std::set<std::string> reasons;
  for (const FenRefusal r : {FEN_BAD_PLACEMENT, FEN_BAD_SIDE, FEN_BAD_CASTLING, FEN_BAD_EN_PASSANT, FEN_UNPLAYABLE}) {
    EXPECT_NE(std::string(FenRefusalText(r)), "") << r;
    reasons.insert(FenRefusalText(r));
  }
  EXPECT_EQ(reasons.size(), 5u);
  EXPECT_NE(std::string(FenRefusalText(FEN_BAD_CASTLING)).find("castling"), std::string::npos);
}

}  // namespace
