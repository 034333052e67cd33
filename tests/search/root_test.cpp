// Root search: mates and their scores, no-move positions, the window scheme's
// fail-high lines, the thinking-line format, the first move, the book hand-off,
// and where the table's line of a thinking line ends.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "common/book_fixture.h"
#include "common/search_fixture.h"
#include "search/move_order.h"

namespace {

// A parsed thinking line: depth, score, centiseconds, nodes, move text.
struct Thinking {
  int depth, score;
  long long centiseconds;
  unsigned long long nodes;
  std::string move;
};

bool ParseThinking(const std::string& line, Thinking& t) {
  static const std::regex format(R"(^(\d+) (-?\d+) (\d+) (\d+) ([a-h][1-8][a-h][1-8][qrbn]?)$)");
  std::smatch m;
  if (!std::regex_match(line, m, format)) return false;
  t = Thinking{std::stoi(m[1]), std::stoi(m[2]), std::stoll(m[3]), std::stoull(m[4]), m[5]};
  return true;
}

// The thinking lines that close each iteration (the last line of each depth).
std::vector<Thinking> IterationLines(const RootRun& run) {
  std::vector<Thinking> all;
  for (const std::string& line : run.lines) {
    Thinking t;
    if (ParseThinking(line, t)) all.push_back(t);
  }
  std::vector<Thinking> last;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i + 1 == all.size() || all[i + 1].depth != all[i].depth) last.push_back(all[i]);
  }
  return last;
}

constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";     // Ra8#
constexpr const char* MATE_IN_TWO = "k7/5p2/8/1K6/8/6R1/7R/8 w - - 0 1";     // Kb6, three replies, each mated

using RootSearchTest = SearchTest;

TEST_F(RootSearchTest, MateInOneScoresTheFullMateScoreAtEveryDepth) {
  SetUpFen(MATE_IN_ONE);
  const RootRun run = Root(4);
  EXPECT_EQ(MoveText(run.move), "a1a8");
  const std::vector<Thinking> iterations = IterationLines(run);
  ASSERT_EQ(iterations.size(), 4u);
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(iterations[d].depth, d + 1);
    EXPECT_EQ(iterations[d].score, 30000);  // the root adds nothing to its child's -30000
    EXPECT_EQ(iterations[d].move, "a1a8");
  }
  EXPECT_EQ(run.score, 30000);
}

TEST_F(RootSearchTest, MateInTwoScoresOnePointLess) {
  // After Kb6 every black reply is mated at once: the reply's -30000 gains a
  // point in the defender's move loop, so the root sees 29999 from depth 3 on.
  SetUpFen(MATE_IN_TWO);
  const RootRun run = Root(4);
  EXPECT_EQ(MoveText(run.move), "b5b6");
  const std::vector<Thinking> iterations = IterationLines(run);
  ASSERT_EQ(iterations.size(), 4u);
  for (int d = 2; d < 4; ++d) {
    EXPECT_EQ(iterations[d].score, 29999) << "depth " << d + 1;
    EXPECT_EQ(iterations[d].move, "b5b6");
  }
  EXPECT_LT(iterations[0].score, 29000);
  EXPECT_EQ(run.score, 29999);
}

TEST_F(RootSearchTest, NoLegalMoveReturnsNoMoveSilently) {
  for (const char* fen : {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    SetUpFen(fen);
    Game.ply = 0;  // the book would be asked at this ply if the root got that far
    NodeCount = 77;
    const RootRun run = Root(5);
    EXPECT_EQ(run.move, NO_MOVE) << fen;
    EXPECT_EQ(run.output, "") << fen;
    EXPECT_FALSE(run.result.fromBook);
    EXPECT_EQ(run.result.depth, 0);
    EXPECT_EQ(NodeCount, 0u);
  }
}

TEST_F(RootSearchTest, FailHighLineShowsTheScoreToBeatBeforeTheReSearch) {
  SetUpFen(MATE_IN_ONE);
  // The score of the first move in the search's order, which the root searches first.
  MoveList list;
  OrderedMoves(Board.pos, Board.mailbox, list, Board.side, NO_MOVE);
  ASSERT_NE(MoveText(list[0]), "a1a8");
  const HashKey key = Board.pos[HASH_KEY];
  MakeMove(Board.pos, Board.mailbox, list[0], Board.side, WITH_KEY, NO_MOVE);
  const int firstScore = -AlphaBetaOnBoard(!Board.side, 0, Game.ply + 1, list[0], -32000, 32000, false, true);
  UnmakeMove(Board.pos, Board.mailbox, list[0], Board.side, WITH_KEY, key);

  const RootRun run = Root(1);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], "depth score time nodes move");
  Thinking failHigh, iteration;
  ASSERT_TRUE(ParseThinking(run.lines[1], failHigh)) << run.lines[1];
  ASSERT_TRUE(ParseThinking(run.lines.back(), iteration)) << run.lines.back();
  EXPECT_EQ(failHigh.depth, 1);
  EXPECT_EQ(failHigh.score, firstScore);  // the old bestScore, not the move's new score
  EXPECT_EQ(iteration.depth, 1);
  EXPECT_EQ(iteration.score, 30000);  // the full-window re-search's exact score
  EXPECT_EQ(iteration.move, "a1a8");
  EXPECT_LE(failHigh.nodes, iteration.nodes);
}

// The line the search showed last, and a stop that the front end asks for
// while the re-search of a move that failed high is still running.
ThinkingKind LastKind;
Move LastShown = NO_MOVE;
int LastShownDepth = 0;
void RecordLine(void*, const ThinkingLine& line) {
  LastKind = line.kind;
  if (line.kind == ThinkingKind::START) return;
  LastShown = line.line[0];
  LastShownDepth = line.depth;
}
Heard StopDuringReSearch(void*, const SearchProgress& at) {
  Heard heard;
  const bool reSearching = LastKind == ThinkingKind::FAIL_HIGH && at.depth == LastShownDepth &&
                           SameMove(at.currentMove, LastShown);
  if (reSearching && LastShownDepth >= 5) heard.kind = HeardKind::STOP;
  return heard;
}

TEST_F(RootSearchTest, AStopInsideAnIterationPlaysTheMoveOfTheLastLineShown) {
  // At depth 10 e2e4 fails high against b1c3, and its re-search takes
  // about a million nodes.
  SetUpFen(START_FEN);
  Request.listener = {nullptr, RecordLine, StopDuringReSearch};
  LastKind = ThinkingKind::START;
  const RootRun run = Root(11);
  ASSERT_EQ(run.result.stop, StopReason::INPUT) << "no fail-high re-search was caught running";
  EXPECT_TRUE(SameMove(run.move, LastShown));
  EXPECT_TRUE(run.result.failHigh);
  EXPECT_TRUE(run.result.lowerBound);
  EXPECT_EQ(run.result.depth, LastShownDepth - 1);
  EXPECT_EQ(run.result.at.depth, LastShownDepth);
}

// The iteration lines a search of several lines showed, and a stop asked
// for as soon as line 1 of depth 8 has been shown, while line 2 runs.
struct ShownLine {
  int depth, number;
  Move move;
};
std::vector<ShownLine> Shown;
void RecordIterationLine(void*, const ThinkingLine& line) {
  if (line.kind == ThinkingKind::ITERATION) Shown.push_back({line.depth, line.number, line.line[0]});
}
Heard StopAfterLineOneOfDepth8(void*, const SearchProgress&) {
  Heard heard;
  if (!Shown.empty() && Shown.back().depth == 8 && Shown.back().number == 1) heard.kind = HeardKind::STOP;
  return heard;
}

TEST_F(RootSearchTest, SeveralLinesHaveDifferentFirstMovesAndAStopInALaterLineKeepsLineOne) {
  SetUpFen(START_FEN);
  Request.lines = 3;
  Request.listener = {nullptr, RecordIterationLine, StopAfterLineOneOfDepth8};
  Shown.clear();
  const RootRun run = Root(9);
  ASSERT_EQ(run.result.stop, StopReason::INPUT);
  ASSERT_EQ(Shown.size(), 7u * 3u + 1u) << "the stop did not come inside line 2 of depth 8";
  for (size_t i = 0; i + 1 < Shown.size(); i += 3) {
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(Shown[i + j].depth, int(i / 3) + 1);
      EXPECT_EQ(Shown[i + j].number, int(j) + 1);
    }
    EXPECT_FALSE(SameMove(Shown[i].move, Shown[i + 1].move));
    EXPECT_FALSE(SameMove(Shown[i].move, Shown[i + 2].move));
    EXPECT_FALSE(SameMove(Shown[i + 1].move, Shown[i + 2].move));
  }
  EXPECT_TRUE(SameMove(run.move, Shown.back().move));
  EXPECT_EQ(run.result.depth, 8);
  EXPECT_FALSE(run.result.failHigh);
}

// The excluded root moves are never searched; with all of them left out the root has no move.
TEST_F(RootSearchTest, ExcludedRootMovesAreLeftOut) {
  SetUpFen(START_FEN);
  const Move first = Root(3).move;
  Request.excludedMoves = &first;
  Request.excludedCount = 1;
  EXPECT_FALSE(SameMove(Root(3).move, first));
  MoveList all;
  Request.excludedCount = OrderedMoves(Board.pos, Board.mailbox, all, Board.side, NO_MOVE);
  Request.excludedMoves = all.data();
  EXPECT_EQ(Root(3).move, NO_MOVE);
}

TEST_F(RootSearchTest, ThinkingLinesFollowTheHeaderInFormat) {
  SetUpFen(KNIGHTS_OPENING_FEN);
  const RootRun run = Root(4);
  ASSERT_GE(run.lines.size(), 5u);
  EXPECT_EQ(run.lines[0], "depth score time nodes move");
  int depth = 1;
  unsigned long long nodes = 0;
  Thinking t{};
  for (size_t i = 1; i < run.lines.size(); ++i) {
    ASSERT_TRUE(ParseThinking(run.lines[i], t)) << run.lines[i];
    ASSERT_TRUE(t.depth == depth || t.depth == depth + 1) << run.lines[i];
    depth = t.depth;
    EXPECT_GE(t.nodes, nodes);
    nodes = t.nodes;
  }
  EXPECT_EQ(t.depth, 4);
  EXPECT_EQ(t.nodes, NodeCount);
  EXPECT_EQ(t.score, run.score);
  EXPECT_EQ(t.move, MoveText(run.move));
  EXPECT_EQ(run.result.depth, 4);
  EXPECT_GE(run.result.seconds, 0.0);
}

TEST_F(RootSearchTest, WithoutAnIterationTheFirstMoveIsReturnedUnsearched) {
  SetUpFen(START_FEN);
  MoveList list;
  OrderedMoves(Board.pos, Board.mailbox, list, Board.side, NO_MOVE);
  struct Case { int64_t budget; int maxDepth; };
  for (const Case c : {Case{0, 9}, Case{NO_DEADLINE_MS, 0}, Case{NO_DEADLINE_MS, -5}, Case{0, INT32_MAX},
                       Case{-10, 3}}) {
    Request.time.budgetMs = c.budget;
    NodeCount = 5;
    const RootRun run = Root(c.maxDepth);
    EXPECT_EQ(run.output, "depth score time nodes move\n") << c.budget << " " << c.maxDepth;
    EXPECT_TRUE(SameMove(run.move, list[0]));
    EXPECT_EQ(run.score, -32000);
    EXPECT_EQ(NodeCount, 0u);
  }
}

TEST_F(RootSearchTest, TheTablesMoveIsSearchedFirstWhenItIsLegal) {
  SetUpFen(START_FEN);
  Request.time.budgetMs = 0;
  const HashKey key = Board.pos[HASH_KEY];
  TTStore(key, MoveNamed("a2a3"), 5, TT_LOWER, 1);
  EXPECT_EQ(MoveText(Root(9).move), "a2a3");
  // An entry whose move is not a legal root move (a key collision) is ignored.
  TTAllocate();
  TTStore(key, PackMove(27, 35, 35, QUEEN, QUEEN, EMPTY, 15), 5, TT_EXACT, 1);
  MoveList list;
  OrderedMoves(Board.pos, Board.mailbox, list, Board.side, NO_MOVE);
  EXPECT_TRUE(SameMove(Root(9).move, list[0]));
}

TEST_F(RootSearchTest, ALegalBookMoveIsReturnedWithoutSearch) {
  SetUpFen(START_FEN);
  FILE* const saved = BookFile;
  struct Case { int gamePly; uint16_t move; bool played; };
  // e2e4 is legal; e2e5 is not, so the root searches after the book's line.
  for (const Case c : {Case{0, Pg("e2e4"), true}, Case{32, Pg("e2e4"), true}, Case{0, Pg("e2e5"), false},
                       Case{33, Pg("e2e4"), false}}) {
    BookFile = TemporaryBook({{0x463b96181691fc9cULL, c.move, 1, 0}});  // the start position's key
    Game.ply = c.gamePly;
    const RootRun run = Root(2);
    std::fclose(BookFile);
    if (c.played) {
      EXPECT_EQ(run.output, "# Bookmove:move e2e4\n");
      EXPECT_EQ(MoveText(run.move), "e2e4");
      EXPECT_TRUE(run.result.fromBook);
    } else {
      ASSERT_GE(run.lines.size(), 2u);
      const size_t header = c.gamePly <= BOOK_PLY_LIMIT ? 1 : 0;  // the book's line, when asked
      EXPECT_EQ(run.lines[header], "depth score time nodes move") << c.gamePly;
      EXPECT_FALSE(run.result.fromBook);
      EXPECT_EQ(run.result.depth, 2);
    }
  }
  BookFile = saved;
}

TEST_F(RootSearchTest, TheGamesKeysAreReadAndNeverWritten) {
  SetUpFen(KNIGHTS_OPENING_FEN);
  for (size_t i = 0; i < Game.keys.size(); ++i) Game.keys[i] = 0x9e3779b97f4a7c15ULL * (i + 1);
  const TestGame before = Game;
  const RootRun run = Root(5);
  EXPECT_EQ(run.result.depth, 5);
  EXPECT_EQ(Game.keys, before.keys) << "the search wrote into the game's keys";
}

TEST_F(RootSearchTest, SearchesNearTheEndOfTheKeyHistoryStayInside) {
  SetUpFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  for (const int ply : {KEY_HISTORY_SIZE - 3, KEY_HISTORY_SIZE - 1, KEY_HISTORY_SIZE, KEY_HISTORY_SIZE + 100}) {
    Game.ply = ply;
    TTAllocate();
    const RootRun run = Root(6);
    EXPECT_TRUE(IsLegalMove(Board.pos, Board.mailbox, Board.side, NO_MOVE, run.move)) << ply;
    EXPECT_EQ(IterationLines(run).size(), 6u);
  }
}

// A perpetual check: Qe8+ Kh7 Qh5+ Kg8 comes back to the root, the table
// holding each move of the cycle.
constexpr const char* PERPETUAL = "6k1/6p1/5p2/7Q/8/8/rr3PPP/6K1 w - - 0 1";
constexpr std::array<const char*, 4> PERPETUAL_CYCLE = {"h5e8", "g8h7", "e8h5", "h7g8"};

// Where the line of the perpetual ends, from the request's half-move count
// and the game's positions before the root (each at its own slot below
// game ply 40, the repetition floor at `floor`).
struct LineEndCase {
  const char* why;
  int halfMoves;
  std::vector<std::pair<int, int>> history;  // {slot, position of the cycle: 0 the root}
  int floor;
  int length;
};

TEST_F(RootSearchTest, TheTablesLineEndsWhereTheGameWould) {
  SetUpFen(PERPETUAL);
  std::array<HashKey, 4> keys{};
  std::array<Move, 4> moves{};
  FenPosition walk = Board;
  for (size_t i = 0; i < PERPETUAL_CYCLE.size(); ++i) {
    keys[i] = walk.pos[HASH_KEY];
    moves[i] = MoveNamed(walk, PERPETUAL_CYCLE[i]);
    TTStore(keys[i], moves[i], 0, TT_EXACT, 4);
    MakeMove(walk.pos, walk.mailbox, moves[i], walk.side, WITH_KEY, walk.lastMove);
    walk.lastMove = moves[i];
    walk.side ^= 1;
  }
  ASSERT_EQ(walk.pos[HASH_KEY], keys[0]);
  const std::vector<LineEndCase> cases = {
      {"no history: back at the root, as ever", 0, {}, 0, 4},
      {"the fifty-move point after two moves", 98, {}, 0, 2},
      {"the fifty-move point after one move", 99, {}, 0, 1},
      {"past the fifty-move point the best move stays", 130, {}, 0, 1},
      {"the root seen once before: its third time ends it", 0, {{36, 0}}, 0, 4},
      {"Kh7 twice in the game: its third time", 0, {{34, 2}, {38, 2}}, 0, 2},
      {"Qe8+ twice in the game: the first move makes the third", 0, {{33, 1}, {37, 1}}, 0, 1},
      {"below the repetition floor nothing counts", 0, {{34, 2}, {38, 2}}, 35, 4},
  };
  for (const LineEndCase& c : cases) {
    Game.keys.fill(0);
    for (const auto& [slot, at] : c.history) Game.keys[slot] = keys[at];
    SearchRequest request = DepthRequest(1);
    request.halfMoves = c.halfMoves;
    request.repetitionFloor = c.floor;
    std::array<Move, MAX_LINE> line{};
    const HashKey before = Board.pos[HASH_KEY];
    ASSERT_EQ(TableLine(Board.pos, Board.mailbox, Board.side, Board.lastMove, moves[0], request, line), c.length)
        << c.why;
    EXPECT_EQ(Board.pos[HASH_KEY], before) << c.why;
    for (int i = 0; i < c.length; ++i) EXPECT_TRUE(SameMove(line[i], moves[i])) << c.why << " " << i;
  }
}

}  // namespace
