// The command loop: reads one line at a time from standard input and runs
// the xboard protocol command (or console command) it names.
#include "frontend/command_loop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "board/hash.h"
#include "board/makemove.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"
#include "frontend/scan.h"
#include "frontend/self_tests.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

// An input line holds at most 255 characters and its terminator; a longer
// line arrives as several lines.
constexpr int LINE_BUFFER_SIZE = 256;

// The game's slots of KeyHistory stay below this ply, leaving the slots above
// for the search line. On reaching it the oldest slots are dropped so that the
// last GAME_PLY_KEPT positions remain (an even shift keeps the side to move of
// every slot).
constexpr int GAME_PLY_LIMIT = KEY_HISTORY_SIZE - 128;
constexpr int GAME_PLY_KEPT = 512;
static_assert(GAME_PLY_KEPT % 2 == 0 && GAME_PLY_KEPT < GAME_PLY_LIMIT && GAME_PLY_KEPT > 32,
              "the kept history is even, fits, and stays past the book's plies");

// Writes the key of the game position into its KeyHistory slot, first making
// room when a long game has reached the end of the game's share of the table
// (the played moves kept for take-backs move with the keys).
void RecordGameKey() {
  if (GamePly >= GAME_PLY_LIMIT) {
    const int shift = GamePly - GAME_PLY_KEPT;
    std::copy(KeyHistory.begin() + shift, KeyHistory.begin() + GamePly, KeyHistory.begin());
    std::copy(GameMoves.begin() + shift, GameMoves.begin() + GamePly, GameMoves.begin());
    GamePly = GAME_PLY_KEPT;
  }
  KeyHistory[GamePly] = GamePosition[HASH_KEY];
}

// "new" and "setboard": the position of the line, an empty table, a fresh game
// whose key history starts with the position's key (LastMove comes from the
// set-up's en-passant field). A position the engine cannot play is refused
// and the old game set aside.
void SetUpGame(std::string_view line) {
  PositionReady = 1;
  if (!SetBoard(line)) {
    std::fputs("tellusererror Illegal position\n", stdout);
    std::fflush(stdout);
    PositionRefused = 1;
    return;
  }
  PositionRefused = 0;
  TTAllocate();
  GamePly = 0;
  ForceMode = 0;
  AutoReply = 0;
  RecordGameKey();
}

// A game always exists before a move is played or searched: without a set-up
// the engine acts as if "new" had opened the session, so an earlier "force"
// still holds.
void EnsurePosition() {
  if (PositionReady) return;
  const int force = ForceMode;
  SetUpGame(START_FEN_LINE);
  ForceMode = force;
}

// Plays a move of the side to move and passes the turn: the move is kept for
// take-backs, then board, key (updated once, by MakeMove), LastMove,
// SideToMove, GamePly and the key's KeyHistory slot. A set-up's key holds an
// en-passant file only together with the double step as LastMove, so MakeMove
// can always take the file out again.
void PlayGameMove(Move move) {
  if (GamePly >= 0 && GamePly < KEY_HISTORY_SIZE) {
    GameMoves[GamePly] = {WithRights(move, GamePosition[CASTLE_RIGHTS] & 15), GamePosition[HASH_KEY], LastMove};
  }
  MakeMove(GamePosition, GameMailbox, move, SideToMove, WITH_KEY, LastMove);
  LastMove = move;
  SideToMove ^= 1;
  ++GamePly;
  RecordGameKey();
}

// "undo" (one half-move) and "remove" (two): the moves are unmade and the
// position, side to move, GamePly, LastMove, key history slot and castle
// rights come back as they were. Nothing is taken back past the last set-up.
void TakeBack(int halfMoves) {
  if (!PositionReady || PositionRefused || GamePly < halfMoves || GamePly > KEY_HISTORY_SIZE) return;
  for (int i = 0; i < halfMoves; ++i) {
    --GamePly;
    const PlayedMove& played = GameMoves[GamePly];
    SideToMove ^= 1;
    UnmakeMove(GamePosition, GameMailbox, played.move, SideToMove, WITH_KEY, played.keyBefore);
    LastMove = played.lastMoveBefore;
    KeyHistory[GamePly] = played.keyBefore;
  }
}

// The engine's own search from the game position; NO_MOVE when it has no move.
Move SearchGameMove() { return RootSearch(GamePosition, GameMailbox, SideToMove, MaxDepth, LastMove); }

// "go": out of force mode the engine takes the side to move and moves, as
// xboard means it; otherwise "go" moves only before the engine's first reply,
// so a stray "go" never makes it move twice. Only the move line is printed.
void EngineMove() {
  EnsurePosition();
  const int forced = ForceMode;
  ForceMode = 0;
  if ((!forced && AutoReply != 0) || PositionRefused) return;
  const Move reply = SearchGameMove();
  if (reply == NO_MOVE) return;
  PlayGameMove(reply);
  SendMove(reply);
}

// "usermove": the opponent's move, shown, then the engine's answer unless in force mode.
void OpponentMove(std::string_view line) {
  const std::string_view text = ScanArgument(line, "usermove");
  EnsurePosition();
  const Move move = PositionRefused ? NO_MOVE : ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove);
  if (move == NO_MOVE) {
    std::printf("Illegal move: %.*s\n", int(text.size()), text.data());
    std::fflush(stdout);
    return;
  }
  PlayGameMove(move);
  PrintBoard(GamePosition, GameMailbox);
  if (ForceMode) return;

  AutoReply = 1;
  const Move reply = SearchGameMove();
  if (reply == NO_MOVE) return;
  PlayGameMove(reply);
  PrintBoard(GamePosition, GameMailbox);
  SendMove(reply);
  std::printf("\neval score = %i\n", LastScore);
  std::fflush(stdout);
}

// "memory": a new, empty table of the asked size, or the old size kept when
// that size cannot be used; the comment line then gives the size the table
// has (in the command's megabytes of 32768 entries, and in entries).
void SetMemory(std::string_view line) {
  int megabytes = HashMemoryMB;
  ScanNumbers(line, "memory", true, {&megabytes});
  if (megabytes == HashMemoryMB) {
    TTAllocate();
    return;
  }
  if (!TTResize(megabytes)) {
    const unsigned long long entries = TTEntryCount();
    std::printf("# memory %i MB cannot be used; the table keeps %llu MB (%llu entries)\n", megabytes,
                entries / 32768, entries);
    std::fflush(stdout);
  }
}

// The feature lines that answer "protover". With ping=1 xboard sends
// "ping N" after each game's set-up and drops any move that reaches it before
// the "pong N": a search cannot be interrupted, so the move of a game that
// ended while the engine thought arrives late, and would otherwise count as
// the first move of the next game.
constexpr std::array<const char*, 11> FEATURE_LINES = {
    "feature myname=\"" ENGINE_NAME "\"", "feature reuse=1", "feature setboard=1", "feature memory=1",
    "feature smp=1",                      "feature usermove=1", "feature san=0",   "feature time=1",
    "feature debug=1",                    "feature ping=1",     "feature done=1",
};

// "xboard": no prompt from now on.
void EnterXboardMode() {
  XboardMode = 1;
  std::fputs("feature done=0\n", stdout);
}

// "protover": the feature lines.
void SendFeatures() {
  for (const char* feature : FEATURE_LINES) std::printf("%s\n", feature);
}

// "ping N": "pong N" with the same text. Commands run one at a time, so every
// command before the ping has been carried out when the pong is printed.
void AnswerPing(std::string_view line) {
  const std::string_view number = ScanArgument(line, "ping");
  std::printf("pong%s%.*s\n", number.empty() ? "" : " ", int(number.size()), number.data());
}

// "time": the engine's clock, and from it the budget of the next move and
// the limit of the emergency stop.
void SetClock(std::string_view line) {
  ScanNumbers(line, "time", false, {&ClockTime});
  MoveTimeBudget = BudgetFromClock(ClockTime, TimeIncrement);
  EmergencyLimitMs = EmergencyLimitFromClock(ClockTime);
}

// "result": the result text itself is not used; a mate the engine found is
// announced.
void ReportResult() {
  if (LastScore > 29900) std::fputs("\ncomputer mates\n", stdout);
}

// Reads one line of at most LINE_BUFFER_SIZE - 1 characters, its line end
// included when it fits; false at the end of input with nothing read.
bool ReadLine(std::array<char, LINE_BUFFER_SIZE>& buffer, size_t& length) {
  length = 0;
  while (length < buffer.size() - 1) {
    const int c = std::getchar();
    if (c == EOF) break;
    buffer[length++] = char(c);
    if (c == '\n') break;
  }
  return length > 0;
}

}  // namespace

// Runs one command line: the first word picks the command, the first match in
// the table's order wins.
void RunCommand(std::string_view line) {
  line = line.substr(0, line.find('\0'));  // a NUL ends the line, as it ends a C string
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  if (word.empty()) return;  // an empty line, or one of blanks only
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);

  if (word == "perft") {
    RunPerft();
  } else if (word == "test") {
    RunTestSuite();
  } else if (word == "xboard") {
    EnterXboardMode();
  } else if (word.find("protover") != std::string_view::npos) {
    SendFeatures();
  } else if (word == "time") {
    SetClock(line);
  } else if (word == "otim") {
    ScanNumbers(line, "otim", false, {&OpponentTime});
  } else if (word == "level") {
    ScanNumbers(line, "level", false, {&MovesPerSession, &ClockTime, &TimeIncrement});
  } else if (word == "new") {
    SetUpGame(START_FEN_LINE);
  } else if (word == "setboard") {
    SetUpGame(line);
  } else if (word == "quit") {
    std::exit(0);
  } else if (word == "random") {
    // No randomised play.
  } else if (word == "force") {
    ForceMode = 1;
  } else if (word == "white" || word == "black") {
    // The side to move comes from the position alone.
  } else if (word == "sd") {
    ScanNumbers(line, "sd", true, {&MaxDepth});
  } else if (word == "memory") {
    SetMemory(line);
  } else if (word == "cores") {
    ScanNumbers(line, "cores", true, {&CoreCount});
  } else if (word == "go") {
    EngineMove();
  } else if (word == "undo") {
    TakeBack(1);
  } else if (word == "remove") {
    TakeBack(2);
  } else if (word == "ping") {
    AnswerPing(line);
  } else if (word == "result") {
    ReportResult();
  } else if (word.find("usermove") != std::string_view::npos) {
    OpponentMove(line);
  }
  std::fflush(stdout);
}

// One pass per line: prompt (console mode only), read, run. The end of input
// ends the process like "quit".
void CommandLoop() {
  std::array<char, LINE_BUFFER_SIZE> buffer{};
  for (;;) {
    if (XboardMode == 0) std::fputs("> ", stdout);
    std::fflush(stdout);
    size_t length = 0;
    if (!ReadLine(buffer, length)) std::exit(0);
    RunCommand(std::string_view(buffer.data(), length));
  }
}
