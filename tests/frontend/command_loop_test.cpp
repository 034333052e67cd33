// The settings commands of the command loop: what each line stores, the
// scanning rules (a partial scan keeps the rest, %i bases, clamping), and the
// per-move budget that "time" recomputes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/movegen.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "frontend/move_text.h"
#include "frontend/session.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// The session the commands of these tests run in, and its game.
XboardSession X;
Game& G = X.shared.game;

// Runs one command line and returns what it printed.
std::string Output(const char* line) {
  testing::internal::CaptureStdout();
  RunCommand(X, line);
  return testing::internal::GetCapturedStdout();
}

// Known values in every setting, so each case starts from the same place.
void ResetSettings() {
  X.movesPerSession = 11;
  X.clockTime = 22;
  X.incrementMs = 3000;
  X.opponentTime = 44;
  X.maxDepth = 55;
  X.coreCount = 1;
  X.shared.clock.budgetMs = 66;
}

struct SettingsCase {
  const char* line;
  int moves, clock;
  int64_t incrementMs;
  int opponent, depth, cores;
};

// Each line run from the reset values; the columns are the settings afterwards.
const SettingsCase SETTINGS_CASES[] = {
    {"level 40 5 0", 40, 5, 0, 44, 55, 1},
    {"level 40 5:00 0", 40, 5, 0, 44, 55, 1},  // minutes and seconds: the minutes are kept
    {"level 0 0:30 0.5", 0, 0, 500, 44, 55, 1},  // a fractional increment, in milliseconds
    {"level 0 3:00 2", 0, 3, 2000, 44, 55, 1},
    {"level 0 2 1.25", 0, 2, 1250, 44, 55, 1},
    {"level 0 2 12", 0, 2, 12000, 44, 55, 1},
    {"level", 11, 22, 3000, 44, 55, 1},
    {"level 40 x 1", 40, 22, 3000, 44, 55, 1},
    {"level -1 +7 0012", -1, 7, 12000, 44, 55, 1},  // %d reads 0012 as decimal
    {"time 30000", 11, 30000, 3000, 44, 55, 1},
    {"time", 11, 22, 3000, 44, 55, 1},
    {"time 99999999999", 11, INT_MAX, 3000, 44, 55, 1},  // clamped, never undefined
    {"time -99999999999", 11, INT_MIN, 3000, 44, 55, 1},
    {" time 500", 11, 22, 3000, 44, 55, 1},  // the line must open with the word
    {"time\t700\r\n", 11, 700, 3000, 44, 55, 1},
    {"otim 1234", 11, 22, 3000, 1234, 55, 1},
    {"otim 12.5", 11, 22, 3000, 12, 55, 1},
    {"sd 7", 11, 22, 3000, 44, 7, 1},
    {"sd 0x10", 11, 22, 3000, 44, 16, 1},  // %i: hexadecimal
    {"sd 010", 11, 22, 3000, 44, 8, 1},    // %i: octal
    {"sd 09", 11, 22, 3000, 44, 0, 1},     // octal stops at the 9
    {"sd -3", 11, 22, 3000, 44, -3, 1},
    {"sd 12abc", 11, 22, 3000, 44, 12, 1},
    {"sd abc", 11, 22, 3000, 44, 55, 1},
    {"sd 0xFFFFFFFFFF", 11, 22, 3000, 44, INT_MAX, 1},
    {"cores 4", 11, 22, 3000, 44, 55, 4},
    {"cores 0x8", 11, 22, 3000, 44, 55, 8},
    {"corestime 5", 11, 22, 3000, 44, 55, 1},  // not a command word
};

class SettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, StoresWhatTheLineScans) {
  const SettingsCase& c = GetParam();
  ResetSettings();
  EXPECT_EQ(Output(c.line), "");
  EXPECT_EQ(X.movesPerSession, c.moves);
  EXPECT_EQ(X.clockTime, c.clock);
  EXPECT_EQ(X.incrementMs, c.incrementMs);
  EXPECT_EQ(X.opponentTime, c.opponent);
  EXPECT_EQ(X.maxDepth, c.depth);
  EXPECT_EQ(X.coreCount, c.cores);
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsTest, testing::ValuesIn(SETTINGS_CASES));

struct BudgetCase {
  const char* level;  // run first, or nullptr
  const char* time;
  int budget;
  int overheadMs = 0;  // Move Overhead, kept back from the clock first
};

const BudgetCase BUDGET_CASES[] = {
    {"level 40 5 0", "time 30000", 3000},
    {"level 0 2 2", "time 12345", 3230},
    {"level 0 2 0", "time -150", -10},
    {"level 0 2 0", "time 99", 0},
    {"level 0 1 0", "time 2147483647", 214748360},
    {"level 0 1 3000000", "time 2147483647", INT_MAX},  // 64-bit sum, clamped
    {"level 0 1 -3000000", "time -2147483647", INT_MIN},
    {"level 0 1 5", "time", 5000},  // no number: the clock from "level" (1) stands
    {"level 0 2 0", "time 100", 0, 10},         // 990 ms: no whole second left
    {"level 0 2 0", "time 101", 10, 10},        // 1000 ms
    {"level 0 2 0", "time 30000", 2950, 5000},  // 295 s
    {"level 0 2 2", "time 300", 2000, 5000},    // a clock the overhead uses up counts as 0
    {"level 0 2 0", "time -150", 0, 10},
};

class BudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetTest, TimeRecomputesTheBudget) {
  const BudgetCase& c = GetParam();
  ResetSettings();
  X.clockTime = 0;
  X.shared.options.moveOverheadMs = c.overheadMs;
  EXPECT_EQ(Output(c.level), "");
  EXPECT_EQ(X.shared.clock.budgetMs, 66) << "level alone leaves the budget";
  EXPECT_EQ(Output(c.time), "");
  EXPECT_EQ(X.shared.clock.budgetMs, c.budget);
  X.shared.options.moveOverheadMs = 0;
}

INSTANTIATE_TEST_SUITE_P(Clocks, BudgetTest, testing::ValuesIn(BUDGET_CASES));

// "memory": usable sizes resize the table, unusable ones keep it and say so in a comment line.
// "new" removes the depth limit of "sd" and the node clock of "nps", as the
// protocol says; every other setting stays.
TEST(NewCommand, ForgetsTheDepthLimitAndTheNodeClock) {
  ResetSettings();
  RunCommand(X, "sd 4");
  RunCommand(X, "nps 1000");
  Output("new");
  EXPECT_EQ(X.maxDepth, MAX_DEPTH_DEFAULT);
  EXPECT_EQ(X.depthGiven, 0);
  EXPECT_EQ(X.nodesPerSecond, 0);
  EXPECT_EQ(X.incrementMs, 3000);
}

TEST(MemoryCommand, ResizesOrKeepsTheTable) {
  InitBoardTables();
  EXPECT_EQ(Output("memory 2"), "");
  ASSERT_EQ(HashMemoryMB, 2);
  const uint64_t small = TTEntryCount();
  EXPECT_EQ(Output("memory 0x4"), "");
  EXPECT_EQ(HashMemoryMB, 4);
  EXPECT_EQ(TTEntryCount(), 2 * small);

  for (const char* line : {"memory 0", "memory -1", "memory 2048", "memory 99999999999"}) {
    const std::string out = Output(line);
    EXPECT_EQ(HashMemoryMB, 4) << line;
    EXPECT_EQ(TTEntryCount(), 2 * small) << line;
    EXPECT_EQ(out.substr(0, 2), "# ") << line;
    EXPECT_EQ(out.back(), '\n') << line;
  }
  EXPECT_EQ(Output("memory"), "");
  EXPECT_EQ(HashMemoryMB, 4);
  EXPECT_EQ(Output("memory 64"), "");
  EXPECT_EQ(HashMemoryMB, 64);
}

// The mode flags: "xboard" and "force" set theirs, a set-up clears force mode.
TEST(ModeFlags, XboardForceAndSetUp) {
  InitBoardTables();
  EXPECT_EQ(Output("force"), "");
  EXPECT_EQ(X.forceMode, 1);
  const std::string board = Output("new");
  EXPECT_NE(board.find("#1 RNBQKBNR\n"), std::string::npos);
  EXPECT_EQ(X.forceMode, 0);
  EXPECT_EQ(X.autoReply, 0);
  EXPECT_EQ(G.ply, 0);
  EXPECT_EQ(G.keys[0], 0x463b96181691fc9cULL);
  EXPECT_EQ(G.lastMove, NO_MOVE);
  EXPECT_EQ(G.side, WHITE);
  EXPECT_EQ(Output("xboard"), "feature done=0\n");
  EXPECT_EQ(X.xboardMode, 1);
}

// A long game in force mode never writes past the key history: the oldest
// slots make room, and the history still ends with the current position.
TEST(KeyHistoryLimit, LongGamesStayInside) {
  InitBoardTables();
  Output("new");
  Output("force");
  const char* cycle[] = {"usermove g1f3", "usermove g8f6", "usermove f3g1", "usermove f6g8"};
  for (int i = 0; i < 5000; ++i) {
    Output(cycle[i % 4]);
    ASSERT_LT(G.ply, KEY_HISTORY_SIZE) << "after move " << i;
    ASSERT_EQ(G.keys[G.ply - 1], G.keys[G.ply - 1 - (G.ply > 4 ? 4 : 0)]) << "after move " << i;
  }
  EXPECT_EQ(G.side, WHITE);
  EXPECT_GT(G.ply, 32);
}

// A set-up whose en-passant field adds a file to the key: the key history
// starts with that key, and after the next move the game's key is the key of
// the new position, without the file, in the position and in the history.
TEST(GameKey, EnPassantFileOfASetUpLeavesTheKeyWithTheNextMove) {
  InitBoardTables();
  Output("setboard 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
  EXPECT_NE(G.position[HASH_KEY], HashKeyOf(G.position, BLACK, NO_MOVE));
  EXPECT_EQ(G.keys[0], G.position[HASH_KEY]);
  Output("force");
  Output("usermove e8d8");
  EXPECT_EQ(G.position[HASH_KEY], HashKeyOf(G.position, WHITE, G.lastMove));
  EXPECT_EQ(G.keys[G.ply], G.position[HASH_KEY]);
}

// A set-up's en-passant field makes the double step the last move when the
// capture is possible; through the moves that follow, the incremental key
// stays the key from scratch (so game moves need no key from scratch).
TEST(GameKey, EnPassantSetUpsKeepTheKeyFromScratch) {
  InitBoardTables();
  struct Case {
    const char* setup;
    const char* lastMove;  // the double step, or "" for none
    std::vector<const char*> moves;
  };
  const Case cases[] = {
      {"setboard rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "d7d5", {"e5d6", "c7d6", "d2d4"}},
      {"setboard rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "d7d5", {"g1f3", "g8f6", "e5f6"}},
      {"setboard 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "e2e4", {"d4e3", "e1e2", "e8d7", "e2e3"}},
      {"setboard 4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "e2e4", {"e8d7", "e4e5"}},      // no pawn beside: no key term
      {"setboard 4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "", {"e5e6", "e8d8"}},            // no pawn in front of d6
      {"setboard 4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", "", {"e1d2", "e8f7"}},        // d7 taken: no double step
  };
  for (const Case& c : cases) {
    Output(c.setup);
    EXPECT_EQ(MoveText(G.lastMove), *c.lastMove ? c.lastMove : "a1a1") << c.setup;
    EXPECT_EQ(G.position[HASH_KEY], HashKeyOf(G.position, G.side, G.lastMove)) << c.setup;
    Output("force");
    for (const char* move : c.moves) {
      const std::string out = Output((std::string("usermove ") + move).c_str());
      ASSERT_EQ(out.find("Illegal"), std::string::npos) << c.setup << " " << move;
      EXPECT_EQ(G.position[HASH_KEY], HashKeyOf(G.position, G.side, G.lastMove)) << c.setup << " " << move;
    }
  }
}

// The repetition floor is the slot after the game's last capture, pawn move
// or change of castle rights; moves that can be undone leave it where it is.
// The half-move count starts from the set-up's clock and goes back to 0 at
// each capture or pawn move only.
TEST(GameHistory, TheRepetitionFloorFollowsTheLastMoveThatCannotBeUndone) {
  InitBoardTables();
  struct Case {
    const char* setup;
    std::vector<const char*> moves;
    int floor;
    int halfMoves;
  };
  const char* start = "new";
  const char* rooks = "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const Case cases[] = {
      {start, {}, 0, 0},
      {start, {"g1f3", "g8f6", "f3g1", "f6g8"}, 0, 4},
      {start, {"e2e4"}, 1, 0},
      {start, {"e2e4", "g8f6", "g1f3", "f6g8"}, 1, 3},
      {start, {"g1f3", "e7e5", "f3e5", "b8c6"}, 3, 1},                  // a capture
      {start, {"e2e4", "e7e5", "e1e2", "e8e7", "e2e1", "e7e8"}, 4, 4},  // the kings' first steps lose rights
      {rooks, {"a1b1", "a8b8", "b1a1", "b8a8"}, 2, 4},                  // the rooks' first moves lose rights
      {rooks, {"e1g1", "h8h7"}, 2, 2},                                  // castling, then the last right
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1b1", "e8d8", "b1a1", "d8e8"}, 0, 4},
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - 57 80", {"a1b1", "e8d8"}, 0, 59},  // the set-up's clock
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w - - x7 80", {"a1b1"}, 0, 1},           // an unreadable clock is 0
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w - -", {}, 0, 0},                       // so is a missing one
  };
  for (const Case& c : cases) {
    Output(c.setup);
    Output("force");
    for (const char* move : c.moves) {
      ASSERT_EQ(Output((std::string("usermove ") + move).c_str()).find("Illegal"), std::string::npos) << move;
    }
    EXPECT_EQ(G.repetitionFloor, c.floor) << c.setup << " after " << c.moves.size() << " moves";
    EXPECT_EQ(G.halfMoves, c.halfMoves) << c.setup << " after " << c.moves.size() << " moves";
  }
}

// The game state that a take-back must bring back exactly.
struct GameState {
  Position pos;
  Mailbox mailbox;
  int side, ply;
  Move lastMove;
  std::vector<HashKey> keys;  // the game's key slots 0 to its ply
  int repetitionFloor;
  int halfMoves;
  bool operator==(const GameState&) const = default;
};

GameState State() {
  return {G.position, G.mailbox, G.side, G.ply, G.lastMove,
          std::vector<HashKey>(G.keys.begin(), G.keys.begin() + G.ply + 1), G.repetitionFloor,
          G.halfMoves};
}

// Random legal games (castling, promotions, captures and en passant occur)
// taken back by "undo" and "remove": each earlier state comes back exactly,
// and a take-back past the set-up changes nothing.
TEST(TakeBacks, UndoAndRemoveRestoreEachEarlierState) {
  InitBoardTables();
  const char* setups[] = {
      "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "setboard r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "setboard rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
  };
  uint32_t seed = 2024;
  for (const char* setup : setups) {
    for (int game = 0; game < 10; ++game) {
      Output(setup);
      Output("force");
      std::vector<GameState> states;  // by ply
      for (int ply = 0;; ++ply) {
        // The slot of the current position, as the front end writes it before a move.
        G.keys[G.ply] = HashKeyOf(G.position, G.side, G.lastMove);
        states.push_back(State());
        if (ply == 60) break;
        MoveList list;
        const int n = GenerateMoves(G.position, G.mailbox, list, G.side, G.lastMove);
        if (n == 0) break;
        seed = seed * 1103515245u + 12345u;
        const std::string move = MoveText(list[(seed >> 16) % uint32_t(n)]);
        ASSERT_EQ(Output(("usermove " + move).c_str()).find("Illegal"), std::string::npos) << move;
      }
      // Back by "remove" while two half-moves are left, then by "undo".
      while (G.ply > 0) {
        const bool two = G.ply >= 2 && G.ply % 3 != 0;
        EXPECT_EQ(Output(two ? "remove" : "undo"), "");
        ASSERT_EQ(State(), states[G.ply]) << setup << " back to ply " << G.ply;
      }
      Output("undo");
      Output("remove");
      EXPECT_EQ(State(), states[0]);
    }
  }
}

}  // namespace
