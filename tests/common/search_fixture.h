// Test fixture of the search tests: a fresh table and history, positions read
// into Board, and root searches of Board with their output captured.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "common/board_fixture.h"
#include "frontend/xboard_thinking.h"
#include "search/nodes.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

// What a root search returned and printed.
struct RootRun {
  Move move;
  int score;
  SearchResult result;
  std::string output;
  std::vector<std::string> lines;
};

// The game the searches of these tests stand in, handed to each request as
// the front end hands its game: the keys by ply, the root's ply, the
// repetition floor.
struct TestGame {
  std::array<HashKey, KEY_HISTORY_SIZE> keys{};
  int ply = 40;
  int floor = 0;
};
inline TestGame Game;

// The game's part of a request: its ply, keys and repetition floor as they stand.
inline void WithGame(SearchRequest& request) {
  request.gamePly = Game.ply;
  request.gameKeys = Game.keys.data();
  request.repetitionFloor = Game.floor;
}

// A search to `depth` by its depth alone in the game as it stands, as the
// node tests begin one.
inline SearchRequest DepthRequest(int depth) {
  SearchRequest request;
  request.maxDepth = depth;
  WithGame(request);
  return request;
}

// The node functions on Board as it stands, each under a record of its own
// begun for Board's position (its sums, no clock), as a search begins one.
inline int AlphaBetaOnBoard(int side, int depth, int ply, MoveArg lastMove, int alpha, int beta, bool countNodes,
                            bool allowNull) {
  SearchState s = BeginSearch(Board.pos, DepthRequest(depth));
  return AlphaBeta(s, Board.pos, Board.mailbox, side, depth, ply, lastMove, alpha, beta, countNodes, allowNull);
}
inline int QuiesceOnBoard(int side, MoveArg lastMove, int alpha, int beta, bool countNodes) {
  SearchState s = BeginSearch(Board.pos, DepthRequest(0));
  return Quiesce(s, Board.pos, Board.mailbox, side, lastMove, alpha, beta, countNodes);
}
inline Move IidSearchOnBoard(int side, int depth, int ply, MoveArg lastMove, int alpha, int beta) {
  SearchState s = BeginSearch(Board.pos, DepthRequest(depth));
  return IidSearch(s, Board.pos, Board.mailbox, side, depth, ply, lastMove, alpha, beta);
}

class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureBoardTables();
  }

  // A game at ply 40 keeps the book out of the searches unless a test wants it.
  void SetUp() override {
    ASSERT_TRUE(TTResize(64));
    Game = TestGame{};
    NodeCount = 0;
    Request = SearchRequest{};
    Request.end = SearchEnd::CLOCK;
    Request.time.budgetMs = NO_DEADLINE_MS;
    Request.useBook = true;
    Request.listener.show = ShowThinking;
  }

  // A budget (1000 s) that no search of these tests reaches, so that the
  // depth limit alone ends each search unless a test sets a clock.
  static constexpr int64_t NO_DEADLINE_MS = 1000000;
  // The request of the next root search: a game's search on a clock that
  // never runs out, the book asked, the thinking printed in xboard's form.
  SearchRequest Request;

  // A root search of Board to maxDepth in the game as it stands, output captured.
  RootRun Root(int maxDepth) {
    Request.maxDepth = maxDepth;
    WithGame(Request);
    testing::internal::CaptureStdout();
    RootRun run;
    run.result = RootSearch(Board.pos, Board.mailbox, Board.side, Board.lastMove, Request);
    run.move = run.result.move;
    run.score = run.result.score;
    run.output = testing::internal::GetCapturedStdout();
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
  }
};
