// Test fixtures of every unit: positions read from FEN text by the engine's
// own FEN reader, coordinate moves played on them, and their generated moves
// as text. Nothing here touches the front end's game.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// An ordinary opening after 1.e4 e5 2.Nf3 Nc6, for searches of a few plies.
inline constexpr const char* KNIGHTS_OPENING_FEN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
// Positions rich in special moves: castling both ways, en passant chances,
// promotions with and without capture, pins and checks.
inline constexpr const char* KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr const char* PROMOTIONS_FEN = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr const char* CHECKS_FEN = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
inline constexpr const char* ENDGAME_FEN = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

// The position most tests work on: set up by SetUpFen, changed by PlayMoves.
inline FenPosition Board;

// Builds the attack tables once, before the first position is read.
inline void EnsureBoardTables() {
  static const bool tables = (InitBoardTables(), true);
  (void)tables;
}

// Reads fen into Board (a missing side field keeps Board's side); fails the
// test when the text or the position is refused.
inline void SetUpFen(const std::string& fen) {
  EnsureBoardTables();
  ASSERT_EQ(ReadFen(fen, Board.side, Board), FEN_READ) << fen;
}

// The position of fen, also one the engine would refuse to play (pawns on
// the first rank, nine pawns); fails the test when the text cannot be read.
inline FenPosition BoardFromFen(const std::string& fen) {
  EnsureBoardTables();
  FenPosition read;
  const FenRefusal result = ReadFen(fen, WHITE, read);
  EXPECT_TRUE(result == FEN_READ || result == FEN_UNPLAYABLE) << fen;
  return read;
}

// Plays space-separated coordinate moves on Board with the key update, as
// the front end does; every move must be legal.
inline void PlayMoves(const std::string& moves) {
  size_t i = 0;
  while (i < moves.size()) {
    const size_t end = std::min(moves.find(' ', i), moves.size());
    const std::string text = moves.substr(i, end - i);
    i = end + 1;
    if (text.empty()) continue;
    const Move m = ParseLegalMove(text, Board.pos, Board.mailbox, Board.side, Board.lastMove);
    ASSERT_NE(m, NO_MOVE) << text;
    MakeMove(Board.pos, Board.mailbox, m, Board.side, WITH_KEY, Board.lastMove);
    Board.lastMove = m;
    Board.side = !Board.side;
  }
}

// The legal move of position b with the given coordinate text, generated
// after lastMove; fails the test when there is none.
inline Move MoveNamed(FenPosition& b, const std::string& text, Move lastMove) {
  MoveList list;
  const int n = GenerateMoves(b.pos, b.mailbox, list, b.side, lastMove);
  for (int i = 0; i < n; ++i) {
    if (MoveText(list[i]) == text) return list[i];
  }
  ADD_FAILURE() << "no legal move " << text;
  return NO_MOVE;
}
// The same after the position's own last move; and on Board.
inline Move MoveNamed(FenPosition& b, const std::string& text) { return MoveNamed(b, text, b.lastMove); }
inline Move MoveNamed(const std::string& text) { return MoveNamed(Board, text); }

// The generated legal moves of Board, as coordinate texts in list order.
inline std::vector<std::string> GeneratedTexts() {
  MoveList list;
  const int n = GenerateMoves(Board.pos, Board.mailbox, list, Board.side, Board.lastMove);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(MoveText(list[i]));
  return texts;
}
