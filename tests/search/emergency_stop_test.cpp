// The emergency stop of a game's search: silent while iterations end on their
// own, and when it fires the position comes back untouched and the move of
// the last printed line stands: the last finished iteration's, or the move
// that failed high in the abandoned one.
#include <algorithm>
#include <climits>
#include <regex>

#include "board/hash.h"
#include "common/search_fixture.h"
#include "search/move_order.h"
#include "search/nodes.h"
#include "search/timer.h"

namespace {

using EmergencyStopTest = SearchTest;

// The thinking lines with their time field blanked (the only field that may
// differ between two runs of the same search).
std::vector<std::string> WithoutTimes(const RootRun& run) {
  static const std::regex time(R"(^(\d+ -?\d+) \d+ )");
  std::vector<std::string> lines;
  for (const std::string& line : run.lines) lines.push_back(std::regex_replace(line, time, "$1 _ "));
  return lines;
}

// The last iteration line (depth, score, time, nodes, move), split into words.
std::vector<std::string> LastLine(const RootRun& run) {
  std::vector<std::string> words;
  std::istringstream in(run.lines.back());
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A long endgame search (king and queen against king) and middle games.
constexpr const char* KQK = "8/8/8/4k3/8/8/8/3QK3 w - - 0 1";
constexpr const char* SILENT_CASES[][2] = {
    {KNIGHTS_OPENING_FEN, "6"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "5"},
    {KQK, "8"},
};

TEST_F(EmergencyStopTest, SearchesThatEndOnTheirOwnAreTheSameWithAClock) {
  for (const auto& c : SILENT_CASES) {
    const int depth = std::stoi(c[1]);
    RootRun runs[2];
    uint32_t nodes[2];
    int scores[2];
    // Without a clock, then with the stop armed by a clock of 1000 s.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(TTResize(64));
      Game.keys.fill(0);
      SetUpFen(c[0]);
      Request.time.emergencyMs = i == 0 ? -1 : EmergencyLimitFromClock(100000);
      runs[i] = Root(depth);
      nodes[i] = NodeCount;
      scores[i] = runs[i].score;
    }
    EXPECT_EQ(runs[0].move, runs[1].move) << c[0];
    EXPECT_EQ(nodes[0], nodes[1]) << c[0];
    EXPECT_EQ(scores[0], scores[1]) << c[0];
    EXPECT_EQ(WithoutTimes(runs[0]), WithoutTimes(runs[1])) << c[0];
    EXPECT_EQ(LastLine(runs[0])[0], c[1]) << "every iteration ran: " << c[0];
  }
}

TEST_F(EmergencyStopTest, AnAbandonedIterationLeavesTheLastFinishedOne) {
  SetUpFen(KQK);
  const Position pos = Board.pos;
  const Mailbox mailbox = Board.mailbox;
  Request.time.emergencyMs = 100;  // with a budget of 1000 s, only the stop ends this search
  const int64_t start = ProcessClockMs();
  const RootRun stopped = Root(96);
  const int64_t elapsed = ProcessClockMs() - start;
  const int stoppedScore = stopped.score;
  EXPECT_LT(elapsed, 100 + 2000) << "the stop fired late";
  EXPECT_EQ(Board.pos, pos);
  EXPECT_EQ(Board.mailbox, mailbox);
  EXPECT_EQ(Board.pos[HASH_KEY], HashKeyOf(Board.pos, Board.side, NO_MOVE));
  // How far the search got in 100 ms depends on the machine. One that a
  // loaded machine held back until the stop finished nothing: the first
  // move, unsearched (as in the next test), and nothing to compare.
  if (stopped.lines.size() == 1) {
    MoveList list;
    OrderedMoves(Board.pos, Board.mailbox, list, Board.side, NO_MOVE);
    EXPECT_TRUE(SameMove(stopped.move, list[0]));
    EXPECT_EQ(stoppedScore, -InfScore);
    return;
  }

  // The same search to the deepest depth it printed, without the stop: the
  // stopped output is its beginning, and the stopped search returned the
  // result of the last iteration it finished.
  const int deepest = std::stoi(LastLine(stopped)[0]);
  ASSERT_LT(deepest, 96);
  ASSERT_TRUE(TTResize(64));
  Game.keys.fill(0);
  SetUpFen(KQK);
  Request.time.emergencyMs = -1;
  const RootRun full = Root(deepest);
  const std::vector<std::string> a = WithoutTimes(stopped), b = WithoutTimes(full);
  ASSERT_LE(a.size(), b.size());
  ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "the stopped search printed what the full one did";
  // Either way the move is the one the last printed line names.
  EXPECT_EQ(MoveText(stopped.move), LastLine(stopped)[4]);
  if (a.size() == b.size()) {
    EXPECT_EQ(stopped.move, full.move) << "iteration " << deepest << " finished";
    EXPECT_EQ(stoppedScore, full.score);
    EXPECT_FALSE(stopped.result.failHigh);
  } else {
    // Iteration `deepest` was abandoned after a move failed high in it: that
    // move stands, at least at the score it beat.
    EXPECT_TRUE(stopped.result.failHigh);
    EXPECT_GE(stoppedScore, std::stoi(LastLine(stopped)[1]));
  }
}

TEST_F(EmergencyStopTest, WhenNoIterationFinishedTheFirstMoveIsPlayedUnsearched) {
  SetUpFen(KQK);
  Request.time.emergencyMs = 0;  // due at once, and the first node of a search polls the stop
  const RootRun run = Root(96);
  EXPECT_EQ(run.lines, std::vector<std::string>{"depth score time nodes move"});
  MoveList list;
  OrderedMoves(Board.pos, Board.mailbox, list, Board.side, NO_MOVE);
  EXPECT_TRUE(SameMove(run.move, list[0]));
  EXPECT_EQ(run.score, -InfScore);
}

// A sure depth of 1 (UCI's short clock): the first iteration starts past its
// deadline and finishes past the emergency stop; the second does not start.
TEST_F(EmergencyStopTest, TheSureDepthRunsWhateverTheClockSays) {
  SetUpFen(KQK);
  Request.time.budgetMs = 0;
  Request.time.emergencyMs = 0;
  Request.sureDepth = 1;
  const RootRun run = Root(96);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[1].rfind("1 ", 0), 0u) << run.lines[1];
  EXPECT_EQ(run.result.depth, 1);
  EXPECT_EQ(run.result.stop, StopReason::DEADLINE);
}

TEST_F(EmergencyStopTest, EachStopIsPolledFromTheNodesAndNamed) {
  struct Case { uint32_t nodeLimit; bool clockDue; StopReason reason; };
  const Case cases[] = {
      {0, false, StopReason::NONE}, {1, false, StopReason::NODE_LIMIT}, {5000, false, StopReason::NODE_LIMIT},
      {0, true, StopReason::EMERGENCY},
  };
  for (const Case& c : cases) {
    SetUpFen(KQK);
    SearchState s = BeginSearch(Board.pos, DepthRequest(5));
    s.limits.nodeLimit = c.nodeLimit;
    if (c.clockDue) s.limits.stopAtMs = s.startMs;
    NodeCount = 0;
    bool abandoned = false;
    try {
      AlphaBeta(s, Board.pos, Board.mailbox, Board.side, 5, 41, NO_MOVE, -InfScore, InfScore, true, true);
    } catch (const SearchAbandoned&) {
      abandoned = true;
    }
    EXPECT_EQ(abandoned, c.reason != StopReason::NONE) << c.nodeLimit;
    EXPECT_EQ(s.stop, c.reason) << c.nodeLimit;
    // Polled every STOP_POLL_INTERVAL nodes, the first node included.
    if (c.nodeLimit > 1) {
      EXPECT_LT(NodeCount, c.nodeLimit + STOP_POLL_INTERVAL);
    }
  }
}

TEST_F(EmergencyStopTest, TheDeadlineIsNamedAndAnInfiniteSearchHasNone) {
  SetUpFen(KQK);
  Request.time.budgetMs = 0;
  SearchState s = BeginSearch(Board.pos, Request);
  EXPECT_TRUE(DeadlinePassed(s));
  EXPECT_EQ(s.stop, StopReason::DEADLINE);
  s = BeginSearch(Board.pos, Request);
  s.limits.noDeadline = true;
  EXPECT_FALSE(DeadlinePassed(s));
  EXPECT_EQ(s.stop, StopReason::NONE);
}

TEST_F(EmergencyStopTest, TheLimitIsAShareOfTheClock) {
  EXPECT_EQ(EmergencyLimitFromClock(100), 1000 / EMERGENCY_SHARE_DIVISOR);
  EXPECT_EQ(EmergencyLimitFromClock(6000), 60000 / EMERGENCY_SHARE_DIVISOR);
  EXPECT_EQ(EmergencyLimitFromClock(0), 0);
  EXPECT_EQ(EmergencyLimitFromClock(-150), 0);
  EXPECT_GT(EmergencyLimitFromClock(INT_MAX), 0);
}

}  // namespace
