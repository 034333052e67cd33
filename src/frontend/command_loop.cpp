// The command loop: reads one line at a time and runs the xboard protocol
// command (or console command) it names. While the engine searches, the
// lines that arrive are judged here too: what each one means to that search
// is this protocol's business.
#include "frontend/command_loop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/build.h"
#include "eval/evaluate.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "frontend/self_tests.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "search/move_order.h"
#include "search/strength.h"
#include "search/tt.h"

int XboardMode = 0, ForceMode = 0, AutoReply = 0, AnalyzeMode = 0, PonderMode = 0;

// The protocol settings: one processor, no clock until "level" or "time".
int CoreCount = 1, ClockTime = 0, MovesPerSession = 0, OpponentTime = 0, NodesPerSecond = 0;
int64_t TimeIncrementMs = 0, FixedMoveMs = -1;
int ClockGiven = 0, DepthGiven = 0;

namespace {

constexpr int MATE_ANNOUNCED = MateScore - 100;

// An input line holds at most 255 characters with its line end; a longer
// line arrives as several lines.
constexpr size_t LINE_LIMIT = 255;

// The commands, by their first word.
enum Command : int {
  CMD_NONE,  // a word the engine does not know: ignored without a reply
  CMD_PERFT, CMD_TEST, CMD_XBOARD, CMD_PROTOVER, CMD_TIME, CMD_OTIM, CMD_LEVEL, CMD_NEW, CMD_SETBOARD,
  CMD_QUIT, CMD_RANDOM, CMD_FORCE, CMD_HINT, CMD_WHITE, CMD_BLACK, CMD_SD, CMD_ST, CMD_NPS, CMD_HARD,
  CMD_EASY, CMD_ANALYZE, CMD_EXIT, CMD_STATUS, CMD_MEMORY, CMD_CORES, CMD_GO, CMD_UNDO, CMD_REMOVE,
  CMD_PING, CMD_RESULT, CMD_USERMOVE, CMD_MOVE_NOW, CMD_OPTION, CMD_EXCLUDE, CMD_INCLUDE,
};

struct CommandWord {
  std::string_view word;
  Command command;
};
// "protover" and "usermove" are found anywhere in the word, as front ends
// that prefix them are still understood; every other word must match whole.
constexpr std::array<CommandWord, 33> COMMAND_WORDS = {{
    {"perft", CMD_PERFT}, {"test", CMD_TEST},       {"xboard", CMD_XBOARD},     {"time", CMD_TIME},
    {"otim", CMD_OTIM},   {"level", CMD_LEVEL},     {"new", CMD_NEW},           {"setboard", CMD_SETBOARD},
    {"quit", CMD_QUIT},   {"random", CMD_RANDOM},   {"force", CMD_FORCE},       {"hint", CMD_HINT},
    {"white", CMD_WHITE}, {"black", CMD_BLACK},     {"sd", CMD_SD},             {"st", CMD_ST},
    {"nps", CMD_NPS},     {"hard", CMD_HARD},       {"easy", CMD_EASY},         {"analyze", CMD_ANALYZE},
    {"exit", CMD_EXIT},   {".", CMD_STATUS},        {"memory", CMD_MEMORY},     {"cores", CMD_CORES},
    {"go", CMD_GO},       {"undo", CMD_UNDO},       {"remove", CMD_REMOVE},     {"ping", CMD_PING},
    {"result", CMD_RESULT}, {"?", CMD_MOVE_NOW},
    {"option", CMD_OPTION}, {"exclude", CMD_EXCLUDE}, {"include", CMD_INCLUDE},
}};

// The command a first word names.
Command CommandOf(std::string_view word) {
  if (word.empty()) return CMD_NONE;
  if (word.find("protover") != std::string_view::npos) return CMD_PROTOVER;
  for (const CommandWord& entry : COMMAND_WORDS) {
    if (word == entry.word) return entry.command;
  }
  return word.find("usermove") != std::string_view::npos ? CMD_USERMOVE : CMD_NONE;
}

// The command of a whole line.
Command CommandOfLine(std::string_view line) { return CommandOf(TakeWord(line)); }

// "new" and "setboard": the position of the FEN, an empty table, a fresh
// game whose key history starts with the position's key (LastMove comes
// from the set-up's en-passant field). Only "new" leaves force mode: a front
// end sets a position up in force mode and then sends the moves played
// since, which the engine must record, not answer. A position the engine
// cannot play is refused and the old game set aside.
void SetUpGame(std::string_view fen, bool leaveForceMode) {
  PositionReady = 1;
  if (leaveForceMode) ForceMode = 0;
  if (const SetUpResult result = SetUpPosition(fen, {}, true); !result.Read()) {
    std::fputs("tellusererror Illegal position\n", stdout);
    PrintComment("%s", FenRefusalText(result.fen));
    PositionRefused = 1;
    return;
  }
  AutoReply = 0;
}

// The first numbers of a thinking line: depth, score, centiseconds since the
// search started, nodes.
void PrintThinkingNumbers(const ThinkingLine& line) {
  const double seconds = double(line.elapsedMs) / 1000.0;
  std::printf("%i %i %lld %lu ", line.depth, line.score, WholeNumber(seconds * 100.0),
              static_cast<unsigned long>(line.nodes));
}

// Analysis shows the whole line of moves the table holds behind the best.
void ShowAnalysis(const ThinkingLine& line) {
  if (line.kind != ThinkingKind::ITERATION) {
    ShowThinking(line);
    return;
  }
  PrintThinkingNumbers(line);
  for (int i = 0; i < line.length; ++i) std::printf("%s%s", i > 0 ? " " : "", MoveText(line.line[i]).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// "stat01: TIME NODES PLY MOVESLEFT TOTALMOVES MOVE", the time in centiseconds.
void PrintStatusLine(const SearchProgress& at) {
  std::printf("stat01: %lld %lu %i %i %i", static_cast<long long>(at.elapsedMs / 10),
              static_cast<unsigned long>(at.nodes), at.depth, at.moveCount - at.moveNumber, at.moveCount);
  if (at.currentMove != NO_MOVE) std::printf(" %s", MoveText(at.currentMove).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// Where the last search ended, for a status line asked for after it.
SearchProgress LastProgress{};

// A search of the game position; its end is kept for the status line.
SearchResult Search(const SearchRequest& request) {
  const SearchResult result = ThinkAtLevel(request);
  LastProgress = result.at;
  return result;
}

// The root moves that "exclude" leaves out of the searches of the game
// position, as long as the game stays where they were left out (GameChanges
// then): a new position, or a move played or taken back, brings every move back.
MoveList ExcludedMoves{};
int ExcludedCount = 0;
unsigned ExcludedAt = 0;

// The number of root moves left out of a search of the game position as it stands.
int ExcludedNow() { return ExcludedAt == GameChanges ? ExcludedCount : 0; }

// "exclude MOVE", "include MOVE", "exclude all" and "include all": the set of
// root moves the searches of this position consider. An illegal move is
// said in a comment and changes nothing.
void ChangeExclusions(std::string_view line, bool exclude) {
  std::string_view rest = line;
  TakeWord(rest);  // the command word
  const std::string_view text = TakeWord(rest);
  if (!PositionReady || PositionRefused) return;
  ExcludedCount = ExcludedNow();
  ExcludedAt = GameChanges;
  if (text == "all") {
    ExcludedCount = exclude ? OrderedMoves(GamePosition, GameMailbox, ExcludedMoves, SideToMove, LastMove) : 0;
    return;
  }
  const Move move = ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove);
  if (move == NO_MOVE) {
    PrintComment("%s: %.*s is not a legal move", exclude ? "exclude" : "include", int(text.size()), text.data());
    return;
  }
  Move* const end = ExcludedMoves.data() + ExcludedCount;
  Move* const at = std::find_if(ExcludedMoves.data(), end, [&](Move m) { return SameMove(m, move); });
  if (exclude && at == end) ExcludedMoves[ExcludedCount++] = move;
  if (!exclude && at != end) *at = ExcludedMoves[--ExcludedCount];
}

// The timing of the engine's own move: a fixed time ("st"), the clock
// ("time"), or with neither since start-up but an "sd", the depth alone.
SearchRequest OwnMoveRequest() {
  SearchRequest request;
  request.maxDepth = MaxDepth;
  request.end = !ClockGiven && DepthGiven ? SearchEnd::DEPTH : SearchEnd::CLOCK;
  request.time = ClockMoveTime();
  request.time.fixedMs = FixedMoveMs;
  request.time.nodesPerSecond = NodesPerSecond;
  request.useBook = OwnBook;
  request.show = ShowThinking;
  request.excludedMoves = ExcludedMoves.data();
  request.excludedCount = ExcludedNow();
  return request;
}

// A search with no time limit at all (a depth from "sd" and no clock) still
// ends once the front end is gone: this long after "quit" or the end of input.
constexpr int64_t ORPHANED_SEARCH_MS = 60000;

// How the engine's own search listens: whether only its depth ends it, and
// when (on its clock) "quit" or the end of input came; -1 while neither has.
struct OwnMoveListening {
  bool depthOnly = false;
  int64_t orphanedAtMs = -1;
};
OwnMoveListening OwnListening;

// "quit" or the end of input has reached the engine's own search.
void NoteOrphaned(const SearchProgress& progress) {
  if (OwnListening.orphanedAtMs < 0) OwnListening.orphanedAtMs = progress.elapsedMs;
}

// A line that reaches the engine's own search. The search runs to its own
// limit whatever arrives, and every line waits for its move, in its turn,
// so that a script piped in at once prints what it prints line by line; only
// "?" (move now) acts at once, whatever waits before it. "quit" waits too,
// but ends a strength level's held move, which is already found.
LineVerdict JudgeOwnMoveLine(std::string_view line, const SearchProgress& progress) {
  switch (CommandOfLine(line)) {
    case CMD_MOVE_NOW:
      return LineVerdict::INTERRUPTS;
    case CMD_QUIT:
      if (progress.held) return LineVerdict::STOPS;
      NoteOrphaned(progress);
      return LineVerdict::WAITS;
    default:
      return LineVerdict::WAITS;
  }
}

Heard HearOwnMove(const SearchProgress& progress) {
  Heard heard;
  heard.kind = HearLines(JudgeOwnMoveLine, progress, Listening::IN_TURN);
  if (InputEnded()) NoteOrphaned(progress);
  const int64_t orphaned = OwnListening.orphanedAtMs;
  if (heard.kind == HeardKind::NOTHING && OwnListening.depthOnly && orphaned >= 0 &&
      progress.elapsedMs - orphaned >= ORPHANED_SEARCH_MS) {
    heard.kind = HeardKind::STOP;
  }
  return heard;
}

// The listening of an own search that ends as `end` says, from its start.
void ListenAsOwnMove(SearchEnd end) { OwnListening = {end == SearchEnd::DEPTH, -1}; }

// The engine's own search from the game position; NO_MOVE when it has no move.
Move SearchOwnMove() {
  SearchRequest request = OwnMoveRequest();
  ListenAsOwnMove(request.end);
  request.hear = HearOwnMove;
  return Search(request).move;
}

// Set when the engine has just moved in a game it may ponder, at the game's
// ply then; the command loop ponders before it reads the next line as long as
// no move has been played or taken back since. A set-up, "force" and
// "result" end the chance.
bool PonderDue = false;
int PonderPly = 0;
// The reply a pondering search expects, as "usermove" would name it.
std::string PonderedReply;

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
  if (const Move move = TableReply(GamePosition, GameMailbox, SideToMove, LastMove); move != NO_MOVE) return move;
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
  EnsurePosition(true);
  const int forced = ForceMode;
  ForceMode = 0;
  if (PositionRefused) {
    std::fputs("Error (illegal position): go\n", stdout);
    return;
  }
  if ((!forced && AutoReply != 0) || AnalyzeMode) return;
  const Move reply = SearchOwnMove();
  if (reply == NO_MOVE) return;
  PlayGameMove(reply);
  SendMove(reply);
  AllowPonder();
}

// "usermove": the opponent's move, shown, then the engine's answer unless in force mode.
void OpponentMove(std::string_view line) {
  const std::string_view text = ScanArgument(line, "usermove");
  EnsurePosition(true);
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
  const Move reply = SearchOwnMove();
  if (reply != NO_MOVE) PlayReply(reply);
}

// "hint": the reply the engine expects, when it has one.
void SendHint(Move expected) {
  if (expected != NO_MOVE) std::printf("Hint: %s\n", MoveText(expected).c_str());
}

// "ping N": "pong N" with the same text. Every command before the ping has
// been carried out when the pong is printed.
void AnswerPing(std::string_view line) {
  const std::string_view number = ScanArgument(line, "ping");
  std::printf("pong%s%.*s\n", number.empty() ? "" : " ", int(number.size()), number.data());
}

// "time": the engine's clock, and from it the budget of the next move and
// the limit of the emergency stop.
void ReadClock(std::string_view line) {
  ScanNumbers(line, "time", false, {&ClockTime});
  SetClock(ClockTime, TimeIncrementMs);
  ClockGiven = 1;
}

// Whether the running pondering search has had its reply: from then on it
// is the engine's own search, and listens as one.
bool PonderHitHeard = false;

// A line that reaches a pondering search: the expected reply ("usermove")
// turns it into the engine's own search; "quit" ends the process at once;
// the clock lines, "hint", "ping" and lines that change nothing are answered
// while it goes on; any other line ends it (the command loop then takes the
// expected reply back before it runs that line).
LineVerdict JudgePonderLine(std::string_view line, const SearchProgress& progress) {
  if (PonderHitHeard) return JudgeOwnMoveLine(line, progress);
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  switch (CommandOf(word)) {
    case CMD_USERMOVE:
      return TakeWord(rest) == PonderedReply ? LineVerdict::PONDER_HIT : LineVerdict::STOPS;
    case CMD_QUIT:
      std::exit(0);
    case CMD_HINT:
      std::printf("Hint: %s\n", PonderedReply.c_str());
      return LineVerdict::ANSWERED;
    case CMD_NONE:
      if (word.empty()) return LineVerdict::WAITS;
      [[fallthrough]];
    case CMD_TIME:
    case CMD_OTIM:
    case CMD_PING:
    case CMD_HARD:
    case CMD_RANDOM:
    case CMD_WHITE:
    case CMD_BLACK:
    case CMD_STATUS:
    case CMD_MOVE_NOW:
      RunCommand(line);  // none of these reads the game or starts a search
      return LineVerdict::ANSWERED;
    default:
      return LineVerdict::STOPS;
  }
}

Heard HearWhilePondering(const SearchProgress& progress) {
  if (PonderHitHeard) return HearOwnMove(progress);
  Heard heard;
  heard.kind = HearLines(JudgePonderLine, progress, Listening::PROMPT);
  if (heard.kind == HeardKind::PONDER_HIT) {
    const SearchRequest own = OwnMoveRequest();
    heard.end = own.end;
    heard.time = own.time;
    PonderHitHeard = true;
    ListenAsOwnMove(own.end);
  }
  return heard;
}

// Pondering, after the engine's move: it plays the reply its table expects
// and searches the position after it, listening. When that reply comes, the
// search goes on as the engine's own under the clock as it then stands (or
// its result, when it had already ended, is played at once). A line that
// ends it makes the engine take the expected reply back, and the line is
// handled as usual (pondering starts again if that input played no move).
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
  PonderedReply = MoveText(expected);

  const int lastScore = LastScore;
  const double lastTime = LastSearchTime;
  PlayGameMove(expected);
  // The thinking lines leave the pondered move out, so it is named first.
  SendHint(expected);
  SearchRequest request = OwnMoveRequest();
  request.end = SearchEnd::TOLD;
  request.hear = HearWhilePondering;
  PonderHitHeard = false;
  const SearchResult result = Search(request);
  bool hit = result.ponderHit;
  if (!hit && result.stop != StopReason::INPUT) hit = AwaitLines(JudgePonderLine, result.at) == HeardKind::PONDER_HIT;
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
  if (result.move != NO_MOVE) PlayReply(result.move);
}

// A line that reaches an analysis: "." is answered with a status line, "quit"
// ends the process at once, an empty line waits, any other line stops it.
LineVerdict JudgeAnalysisLine(std::string_view line, const SearchProgress& progress) {
  switch (CommandOfLine(line)) {
    case CMD_STATUS:
      PrintStatusLine(progress);
      return LineVerdict::ANSWERED;
    case CMD_QUIT:
      std::exit(0);
    default:
      return TakeWord(line).empty() ? LineVerdict::WAITS : LineVerdict::STOPS;
  }
}

Heard HearInAnalysis(const SearchProgress& progress) {
  Heard heard;
  heard.kind = HearLines(JudgeAnalysisLine, progress, Listening::PROMPT);
  return heard;
}

// Analysis: the game position searched without a time limit, the thinking
// printed, no move played, until a line arrives; then the command loop takes
// the line and the analysis starts again. With no move to analyse, or once the
// depth limit is reached, it waits for input.
void Analyse() {
  if (PositionReady && !PositionRefused) {
    SearchRequest request;
    request.maxDepth = MaxDepth;
    request.end = SearchEnd::TOLD;
    request.useBook = OwnBook;
    request.show = ShowAnalysis;
    request.hear = HearInAnalysis;
    request.excludedMoves = ExcludedMoves.data();
    request.excludedCount = ExcludedNow();
    const SearchResult result = Search(request);
    if (result.move != NO_MOVE && result.stop == StopReason::INPUT) return;
  }
  while (!InputWaiting()) WaitForMoreInput();
}

// "memory": a new, empty table of the asked size, or the old size kept when
// that size cannot be used; the comment line then gives the size the table
// has (in the command's megabytes, and in entries). The same size again
// empties the table in place; a table that an earlier shortage left smaller
// than its setting is asked for again, and a shortage is said as for any size.
void SetMemory(std::string_view line) {
  int megabytes = HashMemoryMB;
  ScanNumbers(line, "memory", true, {&megabytes});
  ResizeTable(megabytes, "memory", false);
}

// The feature lines that answer "protover". With ping=1 xboard sends
// "ping N" after each game's set-up and drops any move that reaches it before
// the "pong N", so that the move of a game that ended while the engine
// thought never counts as the first move of the next game.
// With nps=1 a front end may count the engine's time in nodes ("nps"); with
// exclude=1 it may leave root moves out of an analysis ("exclude", "include").
// The options come before done=1, so that xboard has them all before it
// sends the settings of its command line ("-firstOptions"); Move Overhead is
// 0 here, where the clock rule stays the xboard mode's own. The strength
// levels' options follow them (SendFeatures), with their range.
constexpr std::array<const char*, 16> FEATURE_LINES = {
    "feature myname=\"" ENGINE_NAME "\"", "feature reuse=1", "feature setboard=1", "feature memory=1",
    "feature smp=1",                      "feature usermove=1", "feature san=0",   "feature time=1",
    "feature debug=1",                    "feature ping=1",     "feature nps=1",   "feature exclude=1",
    "feature option=\"Threads -spin 1 1 1\"",
    "feature option=\"Move Overhead -spin 0 0 5000\"",
    "feature option=\"OwnBook -check 1\"",
    "feature option=\"Book File -file book.bin\"",
};

// "xboard": no prompt from now on.
void EnterXboardMode() {
  XboardMode = 1;
  std::fputs("feature done=0\n", stdout);
}

// "protover": the feature lines.
void SendFeatures() {
  for (const char* feature : FEATURE_LINES) std::printf("%s\n", feature);
  std::printf("feature option=\"UCI_LimitStrength -check 0\"\n"
              "feature option=\"UCI_Elo -spin %i %i %i\"\n"
              "feature done=1\n",
              STRENGTH_ELO_DEFAULT, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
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

// "option NAME=VALUE": the setting of an option of the feature lines, the
// name as announced, the value up to the line's end without the blanks
// around it. An unknown name is ignored, as an unknown command is.
void SetOption(std::string_view line) {
  TakeWord(line);  // the command word
  SkipBlanks(line);
  const size_t equals = line.find('=');
  std::string_view name = line.substr(0, equals), value;
  if (equals != std::string_view::npos) value = line.substr(equals + 1);
  SkipBlanks(value);
  while (!name.empty() && COMMAND_BLANKS.find(name.back()) != std::string_view::npos) name.remove_suffix(1);
  while (!value.empty() && COMMAND_BLANKS.find(value.back()) != std::string_view::npos) value.remove_suffix(1);
  if (name == "Threads") {
    SetThreads(value);
  } else if (name == "Move Overhead") {
    SetMoveOverhead(value);
  } else if (name == "OwnBook") {
    int on = 1;
    if (TakeInt(value, false, on)) OwnBook = on != 0;
  } else if (name == "Book File") {
    SetBookFile(value);
  } else if (name == "UCI_LimitStrength") {
    int on = 0;
    if (TakeInt(value, false, on)) LimitStrength = on != 0;
  } else if (name == "UCI_Elo") {
    SetStrengthElo(value);
  }
}

// "new" starts a game as the protocol says: no depth limit from "sd", and
// the wall clock again after "nps".
void ForgetSearchLimits() {
  MaxDepth = MAX_DEPTH_DEFAULT;
  DepthGiven = 0;
  NodesPerSecond = 0;
}

// "result": the result text itself is not used; a mate the engine found is
// announced (a score past MATE_ANNOUNCED: a mate within a hundred moves).
void ReportResult() {
  if (LastScore > MATE_ANNOUNCED) std::fputs("\ncomputer mates\n", stdout);
}

}  // namespace

void ShowThinking(const ThinkingLine& line) {
  if (line.kind == ThinkingKind::START) {
    std::printf("depth score time nodes move\n");
    return;
  }
  if (line.kind == ThinkingKind::BOOK) {
    if (line.length == 0) return PrintBookMiss(*line.book);
    std::printf("# Bookmove:move %s\n", MoveText(line.line[0]).c_str());
    std::fflush(stdout);
    return;
  }
  PrintThinkingNumbers(line);
  std::printf("%s\n", MoveText(line.line[0]).c_str());
  std::fflush(stdout);
}

// Runs one command line: the first word picks the command.
void RunCommand(std::string_view line) {
  line = CommandText(line);
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  if (word.empty()) return;  // an empty line, or one of blanks only

  switch (CommandOf(word)) {
    case CMD_PERFT: RunPerft();
    case CMD_TEST: RunTestSuite();
    case CMD_XBOARD: EnterXboardMode(); break;
    case CMD_PROTOVER: SendFeatures(); break;
    case CMD_TIME: ReadClock(line); break;
    case CMD_OTIM: ScanNumbers(line, "otim", false, {&OpponentTime}); break;
    case CMD_LEVEL: SetLevel(line); break;
    case CMD_NEW:
      PonderDue = false;
      ForgetSearchLimits();
      SetUpGame(START_FEN, true);
      break;
    case CMD_SETBOARD:
      PonderDue = false;
      TakeWord(line, FEN_BLANKS);  // the command word
      SetUpGame(line, false);
      break;
    case CMD_QUIT: std::exit(0);
    case CMD_RANDOM: break;  // no randomised play
    case CMD_FORCE: ForceMode = 1; break;
    case CMD_HINT: SendHint(ExpectedMove()); break;
    case CMD_WHITE: case CMD_BLACK: break;  // the side to move comes from the position alone
    case CMD_SD:
      ScanNumbers(line, "sd", true, {&MaxDepth});
      DepthGiven = 1;
      break;
    case CMD_ST: SetMoveTime(line); break;
    case CMD_NPS:
      ScanNumbers(line, "nps", false, {&NodesPerSecond});
      NodesPerSecond = std::max(NodesPerSecond, 0);
      break;
    case CMD_HARD: PonderMode = 1; break;
    case CMD_EASY: PonderMode = 0; break;
    case CMD_ANALYZE:
      EnsurePosition(true);
      AnalyzeMode = 1;
      break;
    case CMD_EXIT: AnalyzeMode = 0; break;
    case CMD_STATUS:
      if (AnalyzeMode) PrintStatusLine(LastProgress);  // outside analysis "." says nothing
      break;
    case CMD_MEMORY: SetMemory(line); break;
    case CMD_CORES: ScanNumbers(line, "cores", true, {&CoreCount}); break;
    case CMD_GO: EngineMove(); break;
    case CMD_UNDO: TakeBack(1); break;
    case CMD_REMOVE: TakeBack(2); break;
    case CMD_PING: AnswerPing(line); break;
    case CMD_RESULT:
      PonderDue = false;
      ReportResult();
      break;
    case CMD_USERMOVE: OpponentMove(line); break;
    case CMD_OPTION: SetOption(line); break;
    case CMD_EXCLUDE: ChangeExclusions(line, true); break;
    case CMD_INCLUDE: ChangeExclusions(line, false); break;
    case CMD_MOVE_NOW: case CMD_NONE: break;  // "?" with no search to stop, and unknown words
  }
  std::fflush(stdout);
}

// One pass per line: prompt (console mode only), read, run. Between lines
// the engine ponders after its move, and in analysis mode thinks until input
// arrives. The end of input ends the process like "quit".
void CommandLoop() {
  SetLineLimit(LINE_LIMIT, LongLines::SPLIT);
  bool firstCommand = true;  // "uci" as the first command switches to UCI for good
  for (;;) {
    // A ponder hit plays the engine's move and makes it due again: the next
    // pondering starts at once, while no line waits.
    while (PonderDue && !InputWaiting()) Ponder();
    if (AnalyzeMode && !InputWaiting()) {
      Analyse();
      continue;
    }
    if (XboardMode == 0) std::fputs("> ", stdout);
    std::fflush(stdout);
    const std::string_view line = NextCommandLine();
    if (firstCommand) {
      std::string_view rest = line;
      const std::string_view word = TakeWord(rest);
      if (word == "uci") UciLoop();
      firstCommand = word.empty();
    }
    RunCommand(line);
  }
}
