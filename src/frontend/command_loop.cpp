// The command loop: reads one line at a time from standard input and runs
// the xboard protocol command (or console command) it names.
#include "frontend/command_loop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/report.h"
#include "eval/evaluate.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"
#include "frontend/scan.h"
#include "frontend/self_tests.h"
#include "frontend/uci.h"
#include "search/listen.h"
#include "search/move_order.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

constexpr int MATE_ANNOUNCED = MateScore - 100;

// An input line holds at most 255 characters and its terminator; a longer
// line arrives as several lines.
constexpr int LINE_BUFFER_SIZE = 256;

// "new" and "setboard": the position of the line, an empty table, a fresh game
// whose key history starts with the position's key (LastMove comes from the
// set-up's en-passant field). Only "new" leaves force mode: a front end sets
// a position up in force mode and then sends the moves played since, which
// the engine must record, not answer. A position the engine cannot play is
// refused and the old game set aside.
void SetUpGame(std::string_view line, bool leaveForceMode) {
  PositionReady = 1;
  if (leaveForceMode) ForceMode = 0;
  std::string_view fen = line;
  TakeWord(fen, FEN_BLANKS);  // the command word
  if (const FenRefusal refusal = SetGamePosition(fen); refusal != FEN_READ) {
    std::fputs("tellusererror Illegal position\n", stdout);
    PrintComment("%s", FenRefusalText(refusal));
    PositionRefused = 1;
    return;
  }
  PrintBoard(GamePosition, GameMailbox);
  PositionRefused = 0;
  TTAllocate();
  StartGame();
  AutoReply = 0;
}

// A game always exists before a move is played or searched: without a set-up
// the engine acts as if "new" had opened the session, so an earlier "force"
// still holds.
void EnsurePosition() {
  if (!PositionReady) SetUpGame(START_FEN_LINE, false);
}

// The timing of the engine's next move: a fixed time ("st"), the clock
// ("time"), or with neither since start-up but an "sd", the depth alone.
MoveTiming GameTiming() {
  MoveTiming timing;
  timing.fixedMs = FixedMoveMs;
  timing.nodesPerSecond = NodesPerSecond;
  timing.depthOnly = !ClockGiven && DepthGiven;
  return timing;
}

// A search of the game position under a listening rule and a timing; NO_MOVE
// when the side to move has no move.
Move SearchGame(ListenRule rule, const MoveTiming& timing) {
  Listening = rule;
  NextTiming = timing;
  const Move move = RootSearch(GamePosition, GameMailbox, SideToMove, MaxDepth, LastMove);
  Listening = LISTEN_DEAF;
  return move;
}

// The engine's own search from the game position; NO_MOVE when it has no move.
// "?" makes it move at once.
Move SearchGameMove() { return SearchGame(LISTEN_MOVE_NOW, GameTiming()); }

// Set when the engine has just moved in a game it may ponder, at the game's
// ply then; the command loop ponders before it reads the next line as long as
// no move has been played or taken back since. A set-up, "force" and
// "result" end the chance.
bool PonderDue = false;
int PonderPly = 0;

// The engine has moved: it may ponder on the reply.
void AllowPonder() {
  PonderDue = true;
  PonderPly = GamePly;
}

// The reply the engine expects after its own move: the table's move for the
// game position when it holds a legal one, else the move the generator
// orders first; NO_MOVE when the side to move has none.
Move ExpectedMove() {
  if (!PositionReady || PositionRefused) return NO_MOVE;
  if (const TTEntry* entry = TTProbe(GamePosition[HASH_KEY]); entry != nullptr && entry->move != NO_MOVE) {
    const Move move = ParseLegalMove(MoveText(entry->move), GamePosition, GameMailbox, SideToMove, LastMove);
    if (move != NO_MOVE) return move;
  }
  MoveList list;
  return OrderedMoves(GamePosition, GameMailbox, list, SideToMove, LastMove) > 0 ? list[0] : NO_MOVE;
}

// The engine's reply, played and shown: board, move line, score line.
void PlayReply(Move reply) {
  PlayGameMove(reply);
  PrintBoard(GamePosition, GameMailbox);
  SendMove(reply);
  std::printf("\neval score = %i\n", LastScore);
  std::fflush(stdout);
  AllowPonder();
}

// "go": out of force mode the engine takes the side to move and moves, as
// xboard means it; otherwise "go" moves only before the engine's first reply,
// so a stray "go" never makes it move twice. Only the move line is printed.
// After a refused set-up there is no position to move in, which the front
// end is told.
void EngineMove() {
  EnsurePosition();
  const int forced = ForceMode;
  ForceMode = 0;
  if (PositionRefused) {
    std::fputs("Error (illegal position): go\n", stdout);
    return;
  }
  if ((!forced && AutoReply != 0) || AnalyzeMode) return;
  const Move reply = SearchGameMove();
  if (reply == NO_MOVE) return;
  PlayGameMove(reply);
  SendMove(reply);
  AllowPonder();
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
  if (ForceMode || AnalyzeMode) return;

  AutoReply = 1;
  const Move reply = SearchGameMove();
  if (reply != NO_MOVE) PlayReply(reply);
}

// Pondering, after the engine's move: it plays the reply its table expects
// and searches the position after it, listening. When that reply comes, the
// search goes on as the engine's own under the clock as it then stands (or
// its result, when it had already ended, is played at once). Any other input
// ends it: the expected reply is taken back and the input handled as usual
// (and pondering starts again if that input played no move).
void Ponder() {
  if (!PonderMode || AnalyzeMode || ForceMode || PositionRefused || !ClockGiven || NodesPerSecond > 0 ||
      GamePly != PonderPly) {
    PonderDue = false;
    return;
  }
  if (InputWaiting()) return;  // input first; the chance stays while no move is played
  const Move expected = ExpectedMove();
  PonderDue = false;
  if (expected == NO_MOVE) return;
  const std::string text = MoveText(expected);

  const int lastScore = LastScore;
  const double lastTime = LastSearchTime;
  PlayGameMove(expected);
  ExpectPonderReply(text);
  MoveTiming endless;
  endless.endless = true;
  const Move reply = SearchGame(LISTEN_PONDER, endless);
  bool hit = HeardReply();
  if (!hit && !StoppedByInput()) {
    Listening = LISTEN_PONDER;
    hit = ListenUntilHeard() == HEARD_REPLY;
    Listening = LISTEN_DEAF;
  }
  if (!hit) {
    TakeBack(1);
    LastScore = lastScore;
    LastSearchTime = lastTime;
    AllowPonder();
    return;
  }
  // The reply came: it is the opponent's move, and the search's move answers it.
  PrintBoard(GamePosition, GameMailbox);
  AutoReply = 1;
  if (reply != NO_MOVE) PlayReply(reply);
}

// Analysis: the game position searched without a time limit, the thinking
// printed, no move played, until a line arrives; then the command loop takes
// the line and the analysis starts again. With no move to analyse, or once the
// depth limit is reached, it waits for input.
void Analyse() {
  MoveTiming endless;
  endless.endless = true;
  if (PositionReady && !PositionRefused && SearchGame(LISTEN_ANALYSIS, endless) != NO_MOVE && StoppedByInput()) return;
  WaitForInput();
}

// "hint": the reply the engine expects, when its table holds one.
void SendHint() {
  const Move expected = ExpectedMove();
  if (expected != NO_MOVE) std::printf("Hint: %s\n", MoveText(expected).c_str());
}

// ".": the status line of analysis; outside analysis it says nothing.
void AnalysisStatus() {
  if (AnalyzeMode) PrintSearchStatus();
}

// "memory": a new, empty table of the asked size, or the old size kept when
// that size cannot be used; the comment line then gives the size the table
// has (in the command's megabytes, and in entries). The same size again
// empties the table in place; a table that an earlier shortage left smaller
// than its setting is asked for again, and a shortage is said as for any size.
void SetMemory(std::string_view line) {
  int megabytes = HashMemoryMB;
  ScanNumbers(line, "memory", true, {&megabytes});
  if (!TTResize(megabytes)) {
    const unsigned long long entries = TTEntryCount();
    PrintComment("memory %i MB cannot be used; the table keeps %llu MB (%llu entries)", megabytes,
                 entries / TT_ENTRIES_PER_MB, entries);
  }
}

// The feature lines that answer "protover". With ping=1 xboard sends
// "ping N" after each game's set-up and drops any move that reaches it before
// the "pong N": a search cannot be interrupted, so the move of a game that
// ended while the engine thought arrives late, and would otherwise count as
// the first move of the next game.
// With nps=1 a front end may count the engine's time in nodes ("nps").
constexpr std::array<const char*, 12> FEATURE_LINES = {
    "feature myname=\"" ENGINE_NAME "\"", "feature reuse=1", "feature setboard=1", "feature memory=1",
    "feature smp=1",                      "feature usermove=1", "feature san=0",   "feature time=1",
    "feature debug=1",                    "feature ping=1",     "feature nps=1",   "feature done=1",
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
  MoveTimeBudget = BudgetFromClock(ClockTime, TimeIncrementMs);
  EmergencyLimitMs = EmergencyLimitFromClock(ClockTime);
  ClockGiven = 1;
}

// "level MOVES BASE INCREMENT": the base is minutes, or minutes and seconds
// as "M:SS" (only its minutes are kept, as ClockTime until the next "time"),
// the increment seconds with an optional fraction ("0.5"). The scan stops at
// the first field that does not read, leaving that setting and the later
// ones as they were. A "level" ends a fixed time per move.
void SetLevel(std::string_view line) {
  FixedMoveMs = -1;
  if (!TakeLiteral(line, "level") || !TakeInt(line, false, MovesPerSession) || !TakeInt(line, false, ClockTime)) return;
  int seconds = 0;
  if (TakeLiteral(line, ":") && !TakeInt(line, false, seconds)) return;
  TakeDecimal(line, 1000, TimeIncrementMs);
}

// "st SECONDS": every move takes this long (a fraction allowed), until "level".
void SetMoveTime(std::string_view line) {
  int64_t ms = 0;
  if (!TakeLiteral(line, "st") || !TakeDecimal(line, 1000, ms)) return;
  FixedMoveMs = std::max<int64_t>(0, ms);
  ClockGiven = 1;
}

// "result": the result text itself is not used; a mate the engine found is
// announced (a score past MATE_ANNOUNCED: a mate within a hundred moves).
void ReportResult() {
  if (LastScore > MATE_ANNOUNCED) std::fputs("\ncomputer mates\n", stdout);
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
    SetLevel(line);
  } else if (word == "new") {
    PonderDue = false;
    SetUpGame(START_FEN_LINE, true);
  } else if (word == "setboard") {
    PonderDue = false;
    SetUpGame(line, false);
  } else if (word == "quit") {
    std::exit(0);
  } else if (word == "random") {
    // No randomised play.
  } else if (word == "force") {
    ForceMode = 1;
  } else if (word == "hint") {
    SendHint();
  } else if (word == "white" || word == "black") {
    // The side to move comes from the position alone.
  } else if (word == "sd") {
    ScanNumbers(line, "sd", true, {&MaxDepth});
    DepthGiven = 1;
  } else if (word == "st") {
    SetMoveTime(line);
  } else if (word == "nps") {
    ScanNumbers(line, "nps", false, {&NodesPerSecond});
    NodesPerSecond = std::max(NodesPerSecond, 0);
  } else if (word == "hard") {
    PonderMode = 1;
  } else if (word == "easy") {
    PonderMode = 0;
  } else if (word == "analyze") {
    EnsurePosition();
    AnalyzeMode = 1;
  } else if (word == "exit") {
    AnalyzeMode = 0;
  } else if (word == ".") {
    AnalysisStatus();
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
    PonderDue = false;
    ReportResult();
  } else if (word.find("usermove") != std::string_view::npos) {
    OpponentMove(line);
  }
  std::fflush(stdout);
}

// One pass per line: prompt (console mode only), read, run. Between lines
// the engine ponders after its move, and in analysis mode thinks until input
// arrives. The end of input ends the process like "quit".
void CommandLoop() {
  std::array<char, LINE_BUFFER_SIZE> buffer{};
  bool firstCommand = true;  // "uci" as the first command switches to UCI for good
  for (;;) {
    if (PonderDue) Ponder();
    if (AnalyzeMode && !InputWaiting()) {
      Analyse();
      continue;
    }
    if (XboardMode == 0) std::fputs("> ", stdout);
    std::fflush(stdout);
    size_t length = 0;
    if (!NextInputLine(buffer.data(), buffer.size(), length)) std::exit(0);
    const std::string_view line(buffer.data(), length);
    if (firstCommand) {
      std::string_view rest = line;
      const std::string_view word = TakeWord(rest);
      if (word == "uci") UciLoop();
      firstCommand = word.empty();
    }
    RunCommand(line);
  }
}
