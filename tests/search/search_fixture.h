// Test fixture of the search tests: a fresh table and history, positions set
// up through the front end's SetBoard, and searches with their output captured.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/game.h"
#include "frontend/position_text.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

// What a root search returned and printed.
struct RootRun {
  Move move;
  std::string output;
  std::vector<std::string> lines;
};

class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBoardTables(); }

  // GamePly 40 keeps the book out of the searches unless a test wants it.
  void SetUp() override {
    ASSERT_TRUE(TTResize(64));
    KeyHistory.fill(0);
    GamePly = 40;
    MoveTimeBudget = 1000000;
    EmergencyLimitMs = -1;
    NodeCount = 0;
  }

  // Sets up the game position from a FEN (the board display is swallowed).
  void Board(const std::string& fen) {
    testing::internal::CaptureStdout();
    const bool ok = SetBoard("setboard " + fen);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << fen;
  }

  // A root search of the game position to maxDepth, output captured.
  RootRun Root(int maxDepth) {
    testing::internal::CaptureStdout();
    RootRun run;
    run.move = RootSearch(GamePosition, GameMailbox, SideToMove, maxDepth, NO_MOVE);
    run.output = testing::internal::GetCapturedStdout();
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
  }

  // The game position's legal move with the given text.
  Move MoveNamed(const std::string& text) {
    MoveList list;
    const int n = GenerateMoves(GamePosition, GameMailbox, list, SideToMove, NO_MOVE);
    for (int i = 0; i < n; ++i) {
      if (MoveText(list[i]) == text) return list[i];
    }
    ADD_FAILURE() << "no legal move " << text;
    return NO_MOVE;
  }
};
