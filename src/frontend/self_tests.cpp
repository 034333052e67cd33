// The console self-tests: "perft" counts the move tree of the initial
// position, "test" searches six fixed positions for their known best moves;
// and "bench", the benchmark that names a build by its node total.
#include "frontend/self_tests.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/build.h"
#include "board/perft.h"
#include "book/book.h"
#include "frontend/game.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"
#include "frontend/session.h"
#include "frontend/xboard_thinking.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

// One position of the suite: its set-up line, the move as printed, and the
// move expected (a plain move: no capture, no promotion, no castle rights).
struct SuitePosition {
  const char* setup;
  const char* searched;
  int from, to, piece;
};

// The depths of "perft" and of the suite's searches.
constexpr int PERFT_DEPTH = 5, SUITE_DEPTH = 9;

constexpr std::array<SuitePosition, 6> SUITE = {{
    {"setboard 1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b ---- - 0 1", "d6d1", D6, D1, QUEEN},
    {"setboard 3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w ---- - 0 1", "d5", D4, D5, PAWN},
    {"setboard 2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b ---- - 0 1", "f6f5", F6, F5, PAWN},
    {"setboard rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", "e5e6", E5, E6, PAWN},
    {"setboard r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w ---- - 0 1", "c3d5", C3, D5, KNIGHT},
    {"setboard 2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w ---- - 0 1", "g5g6", G5, G6, PAWN},
}};

// The benchmark: positions from the opening to the endgame, each with the
// depth it is searched to.
struct BenchPosition {
  int depth;
  const char* fen;
};

constexpr auto BENCH = std::to_array<BenchPosition>({
#include "frontend/bench_positions.inc"
});

// Both commands end the same way: table released, book closed, exit status 0.
[[noreturn]] void EndSelfTest() {
  TTRelease();
  CloseBook();
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace

// Counts every position from the initial one down to PERFT_DEPTH and prints the count.
void RunPerft(Game& game) {
  std::fputs("Doing Perft:\n", stdout);
  SetGamePosition(game, START_FEN);
  PrintBoard(game.position, game.mailbox);
  TTAllocate();
  game.lastMove = NO_MOVE;
  game.ply = 0;
  NodeCount = 0;  // the count covers this tree alone, whatever ran before
  Perft(game.position, game.mailbox, game.side, 0, PERFT_DEPTH, NO_MOVE);
  std::printf("Nodecount:%lu \n", static_cast<unsigned long>(NodeCount));
  EndSelfTest();
}

// Each position is searched on a board of its own, with no game behind it,
// and the node total is the sum of the results' counts.
void RunBench() {
  SearchRequest request;
  request.end = SearchEnd::DEPTH;
  uint64_t nodes = 0;
  const int64_t startMs = ProcessClockMs();
  for (const BenchPosition& bench : BENCH) {
    TTAllocateSize(DEFAULT_HASH_MB);
    FenPosition board;
    ReadFen(bench.fen, WHITE, board);
    request.maxDepth = bench.depth;
    nodes += RootSearch(board.pos, board.mailbox, board.side, board.lastMove, request).at.nodes;
  }
  const int64_t ms = std::max<int64_t>(1, ProcessClockMs() - startMs);
  TTAllocate();
  std::printf("%llu nodes %llu nps\n", static_cast<unsigned long long>(nodes),
              static_cast<unsigned long long>(nodes * 1000 / uint64_t(ms)));
  std::fflush(stdout);
}

// Searches each suite position to SUITE_DEPTH and reports hits, time and nodes.
void RunTestSuite(Session& session) {
  SearchRequest request;
  request.maxDepth = SUITE_DEPTH;
  request.end = SearchEnd::DEPTH;  // the depth, not a clock, ends each search
  request.useBook = true;
  request.listener.show = ShowThinking;
  int hits = 0;
  double totalTime = 0.0;
  uint32_t totalNodes = 0;  // wraps like the node counter itself

  for (size_t i = 0; i < SUITE.size(); ++i) {
    const SuitePosition& test = SUITE[i];
    std::printf("Doing BK Test %02zu:\n", i + 1);
    TTAllocate();
    SetBoard(session.game, test.setup);
    session.game.ply = 0;
    session.game.lastMove = NO_MOVE;
    const SearchResult result = Think(session, request);
    const Move found = result.move;
    std::printf("searched: %s\n", test.searched);
    std::fputs("found:", stdout);
    SendMove(found);
    std::printf("time: %f \n", session.last.seconds);
    if (SameMove(found, PackMove(test.from, test.to, test.to, test.piece, test.piece, EMPTY, 0))) ++hits;
    totalTime += session.last.seconds;
    totalNodes += result.at.nodes;
  }

  std::fputs("\n\n", stdout);
  std::printf("total found: %i \n", hits);
  std::printf("total seconds: %i \n", static_cast<int>(WholeNumber(totalTime)));
  // The 32-bit total read as a signed 32-bit number, which both builds print alike.
  std::printf("total nodes: %i \n", static_cast<int>(static_cast<int32_t>(totalNodes)));
  std::fputs("\n\n", stdout);
  EndSelfTest();
}
