// Position text: the set-up and its refusals, the board display, move text
// read and written, and the legality test of typed moves.
#include "frontend/position_text.h"

#include <gtest/gtest.h>

#include "common/board_fixture.h"
#include "frontend/game.h"

namespace {

TEST(PositionText, InitialPositionDisplayAndState) {
  InitBoardTables();
  GamePly = 0;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SetBoard(START_FEN_LINE));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "###ABCDEFGH###\n#8 rnbqkbnr\n#7 pppppppp\n#6 --------\n#5 --------\n"
            "#4 --------\n#3 --------\n#2 PPPPPPPP\n#1 RNBQKBNR\n");
  EXPECT_EQ(GamePosition[CASTLE_RIGHTS], 15u);
  EXPECT_EQ(SideToMove, WHITE);
  EXPECT_EQ(GamePosition[HASH_KEY], 0x463b96181691fc9cULL);
  EXPECT_EQ(KeyHistory[0], 0x463b96181691fc9cULL);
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
  testing::internal::CaptureStdout();
  ASSERT_TRUE(SetBoard(START_FEN_LINE));
  testing::internal::GetCapturedStdout();
  const Position before = GamePosition;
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
    EXPECT_FALSE(SetBoard(std::string("setboard ") + c.fen)) << c.fen;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.fen;
    EXPECT_EQ(GamePosition, before) << c.fen;
  }
}

TEST(PositionText, ParseMoveFields) {
  SetUpFen("4k3/4P3/8/3pP3/8/8/8/4K3 w - - 0 1");
  const Move ep = ParseMove("e5d6", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS]);
  EXPECT_EQ(MoveCapsq(ep), 35);
  EXPECT_EQ(MoveCaptured(ep), PAWN);
  EXPECT_EQ(MoveNewpiece(ParseMove("e7e8q", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS])), QUEEN);
  EXPECT_EQ(MoveNewpiece(ParseMove("e7e8N", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS])), KNIGHT);
  EXPECT_EQ(MoveNewpiece(ParseMove("e7e8", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS])), PAWN);
  EXPECT_EQ(MoveRights(ParseMove("e1e2", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS])), int(Board.pos[CASTLE_RIGHTS]));
  EXPECT_EQ(ParseMove("i1e2", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS]), NO_MOVE);
  EXPECT_EQ(ParseMove("e1", Board.mailbox, WHITE, Board.pos[CASTLE_RIGHTS]), NO_MOVE);
}

TEST(PositionText, MoveTextOut) {
  testing::internal::CaptureStdout();
  SendMove(PackMove(52, 60, 60, PAWN, KNIGHT, EMPTY, 0));
  SendMove(PackMove(48, 56, 56, ROOK, ROOK, EMPTY, 0));
  PrintMove(NO_MOVE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e7e8n\nmove a7a8\na1a1\n");
}

// Typed moves: every legal move is accepted, nothing else.
TEST(PositionText, ParseLegalMoveAcceptsExactlyTheLegalMoves) {
  const struct {
    const char* fen;
    const char* text;
    bool legal;
    int newpiece;
  } cases[] = {
      {START_FEN, "e2e4", true, PAWN},
      {START_FEN, "e2e5", false, 0},
      {START_FEN, "e7e5", false, 0},            // not the side to move
      {START_FEN, "e3e4", false, 0},            // no piece
      {START_FEN, "g1f3q", false, 0},           // promotion letter on a knight move
      {START_FEN, "e2e4x", false, 0},
      {START_FEN, "z9e4", false, 0},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", true, KNIGHT},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", true, ROOK},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", true, QUEEN},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8k", false, 0},
      {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", "e1g1", false, 0},   // f1 attacked
      {"4k3/8/8/8/8/8/7b/4K2R w K - 0 1", "e1g1", false, 0},    // g1 attacked
      {"4k3/8/8/8/8/8/8/r3K2R w K - 0 1", "e1g1", false, 0},    // in check
      {"4k2b/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true, KING},  // only the rook's corner attacked
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true, KING}, // only b1 attacked
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "e1c1", false, 0},     // no right
      {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false, 0},  // pinned
  };
  for (const auto& c : cases) {
    SetUpFen(c.fen);
    const Move m = ParseLegalMove(c.text, Board.pos, Board.mailbox, Board.side, NO_MOVE);
    EXPECT_EQ(m != NO_MOVE, c.legal) << c.fen << " " << c.text;
    if (c.legal) {
      EXPECT_EQ(MoveNewpiece(m), c.newpiece) << c.text;
    }
  }
  // A pawn of the other colour standing on the fifth rank is no en-passant capture.
  SetUpFen("4k3/8/8/4p3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(ParseLegalMove("e5g1", Board.pos, Board.mailbox, WHITE, NO_MOVE), NO_MOVE);
}

}  // namespace
