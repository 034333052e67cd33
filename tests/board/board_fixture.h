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
