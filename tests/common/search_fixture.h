// Test fixture of the search tests: a fresh table and history, positions read
// into Board, and root searches of Board with their output captured.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/board_fixture.h"
#include "search/nodes.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

// What a root search returned and printed.
struct RootRun {
  Move move;
  std::string output;
  std::vector<std::string> lines;
};

// The node functions on Board as it stands, each under a record of its own
// begun for Board's position (its sums, no clock), as a search begins one.
inline int AlphaBetaOnBoard(int side, int depth, int ply, MoveArg lastMove, int alpha, int beta, int countNodes,
                            int allowNull) {
  SearchState s = BeginSearch(Board.pos, depth);
  return AlphaBeta(s, Board.pos, Board.mailbox, side, depth, ply, lastMove, alpha, beta, countNodes, allowNull);
}
inline int QuiesceOnBoard(int side, MoveArg lastMove, int alpha, int beta, int countNodes) {
  SearchState s = BeginSearch(Board.pos, 0);
  return Quiesce(s, Board.pos, Board.mailbox, side, lastMove, alpha, beta, countNodes);
}
inline Move IidSearchOnBoard(int side, int depth, int ply, MoveArg lastMove, int alpha, int beta) {
  SearchState s = BeginSearch(Board.pos, depth);
  return IidSearch(s, Board.pos, Board.mailbox, side, depth, ply, lastMove, alpha, beta);
}

class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitClocks();
    EnsureBoardTables();
  }

  // GamePly 40 keeps the book out of the searches unless a test wants it.
  void SetUp() override {
    ASSERT_TRUE(TTResize(64));
    KeyHistory.fill(0);
    GamePly = 40;
    RepetitionFloor = 0;
    MoveTimeBudget = DEPTH_ONLY_BUDGET_MS;
    EmergencyLimitMs = -1;
    NodeCount = 0;
  }

  // A root search of Board to maxDepth, output captured.
  RootRun Root(int maxDepth) {
    testing::internal::CaptureStdout();
    RootRun run;
    run.move = RootSearch(Board.pos, Board.mailbox, Board.side, maxDepth, Board.lastMove);
    run.output = testing::internal::GetCapturedStdout();
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
  }
};
