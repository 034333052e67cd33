// Test helpers for board tests: set up a FEN as the game position, quietly,
// and play coordinate moves on it with the key update.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/game.h"
#include "frontend/position_text.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Positions rich in special moves: castling both ways, en passant chances,
// promotions with and without capture, pins and checks.
inline constexpr const char* KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr const char* PROMOTIONS_FEN = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr const char* CHECKS_FEN = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
inline constexpr const char* ENDGAME_FEN = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

// Sets up fen as the game position; fails the test when it is refused.
inline void SetUpFen(const std::string& fen) {
  static const bool tables = (InitBoardTables(), true);
  (void)tables;
  GamePly = 0;
  LastMove = NO_MOVE;
  ASSERT_TRUE(SetUpPosition("setboard " + fen)) << fen;
}

// Plays space-separated coordinate moves on the game position with the key
// update, as the front end does; every move must be legal.
inline void PlayMoves(const std::string& moves) {
  size_t i = 0;
  while (i < moves.size()) {
    const size_t end = std::min(moves.find(' ', i), moves.size());
    const std::string text = moves.substr(i, end - i);
    i = end + 1;
    if (text.empty()) continue;
    const Move m = ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove);
    ASSERT_NE(m, NO_MOVE) << text;
    MakeMove(GamePosition, GameMailbox, m, SideToMove, 1, LastMove);
    LastMove = m;
    SideToMove = !SideToMove;
  }
}

// The generated legal moves of the game position, as coordinate texts in list order.
inline std::vector<std::string> GeneratedTexts() {
  MoveList list;
  const int n = GenerateMoves(GamePosition, GameMailbox, list, SideToMove, LastMove);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(MoveText(list[i]));
  return texts;
}
