// Move text: coordinate moves read and sent, and the legality test of typed
// moves.
#include "frontend/move_text.h"

#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace {

TEST(MoveText, ParseMoveFields) {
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

TEST(MoveText, SendMoveWritesTheMoveLine) {
  testing::internal::CaptureStdout();
  SendMove(PackMove(E7, E8, E8, PAWN, KNIGHT, EMPTY, 0));
  SendMove(PackMove(A7, A8, A8, ROOK, ROOK, EMPTY, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "move e7e8n\nmove a7a8\n");
}

// Typed moves: every legal move is accepted, nothing else.
TEST(MoveText, ParseLegalMoveAcceptsExactlyTheLegalMoves) {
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
