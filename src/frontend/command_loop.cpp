// The command loop: reads one line at a time from standard input and runs
// the xboard protocol command (or console command) it names.
#include "frontend/command_loop.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <poll.h>

#include "board/hash.h"
#include "board/makemove.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/position_text.h"
#include "frontend/test_commands.h"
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

// Each move of the game since the last set-up, by the ply it was played
// from, for take-backs: the move (its rights field holding the castle rights
// before it), and the key and LastMove of the position it was played from.
struct PlayedMove {
  Move move;
  HashKey keyBefore;
  Move lastMoveBefore;
};
std::array<PlayedMove, KEY_HISTORY_SIZE> GameMoves;
constexpr Move RIGHTS_FIELD = Move(15) << 30;

// A search cannot be interrupted, so a game can end while the engine thinks:
// xboard then gets the move after it sent "result", calls it an extra move
// and sends "undo" for it, even when it has set up the next game meanwhile
// (an engine without "ping" cannot tell it which game a move belongs to).
// That move was played in the ended game, so the "undo" must take nothing
// back. SearchEndedWithInput says that input was already waiting when the
// engine's last search ended; a "result" read after that (before any other
// move or set-up) makes the next "undo" one to ignore, until the engine moves.
int SearchEndedWithInput = 0;
int IgnoreNextUndo = 0;

// Set by the first set-up; "go" and "usermove" before it set up the initial position.
int PositionReady = 0;
// Set when a "setboard" named a position the engine cannot play: moves are
// refused until the next good set-up.
int PositionRefused = 0;

// The blanks of the C locale, which delimit words and numbers.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Drops leading blanks, as a blank in a scan format or a %d/%i/%s conversion does.
void SkipBlanks(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() && IsBlank(text[n])) ++n;
  text.remove_prefix(n);
}

// Matches a literal at the very start of text (no blanks skipped), consuming it.
bool TakeLiteral(std::string_view& text, std::string_view literal) {
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  return true;
}

// The next blank-delimited word, like %s; empty when only blanks remain.
std::string_view TakeWord(std::string_view& text) {
  SkipBlanks(text);
  size_t n = 0;
  while (n < text.size() && !IsBlank(text[n])) ++n;
  const std::string_view word = text.substr(0, n);
  text.remove_prefix(n);
  return word;
}

// Value of a digit in base, or -1.
constexpr int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// An integer like %d (anyBase false: decimal) or %i (anyBase true: 0x for hex,
// a leading 0 for octal). A number out of the int range is clamped to it.
// False, with nothing stored, when no digit follows.
bool TakeInt(std::string_view& text, bool anyBase, int& value) {
  std::string_view t = text;
  SkipBlanks(t);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (anyBase && !t.empty() && t[0] == '0') {
    base = 8;
    if (t.size() >= 3 && (t[1] == 'x' || t[1] == 'X') && DigitValue(t[2], 16) >= 0) {
      base = 16;
      t.remove_prefix(2);
    }
  }
  if (t.empty() || DigitValue(t[0], base) < 0) return false;
  // Saturate just past the int range; the digits are still consumed.
  constexpr int64_t CAP = int64_t(INT_MAX) + 2;
  int64_t magnitude = 0;
  while (!t.empty() && DigitValue(t[0], base) >= 0) {
    magnitude = std::min(CAP, magnitude * base + DigitValue(t[0], base));
    t.remove_prefix(1);
  }
  value = int(std::clamp<int64_t>(negative ? -magnitude : magnitude, INT_MIN, INT_MAX));
  text = t;
  return true;
}

// Scans "<command> N N ..." into targets in order, as sscanf does: the command
// must open the line, and the first number that does not scan stops the scan,
// leaving it and the later targets unchanged.
void ScanNumbers(std::string_view line, std::string_view command, bool anyBase, std::initializer_list<int*> targets) {
  if (!TakeLiteral(line, command)) return;
  for (int* target : targets) {
    if (!TakeInt(line, anyBase, *target)) return;
  }
}

// The word after "<command> " (the move of "usermove", the result of
// "result"), or empty when the line does not open with the command.
std::string_view ScanArgument(std::string_view line, std::string_view command) {
  if (!TakeLiteral(line, command)) return {};
  return TakeWord(line);
}

// Writes the key of the game position into its KeyHistory slot, first making
// room when a long game has reached the end of the game's share of the table.
void RecordGameKey() {
  if (GamePly >= GAME_PLY_LIMIT) {
    const int shift = GamePly - GAME_PLY_KEPT;
    std::copy(KeyHistory.begin() + shift, KeyHistory.begin() + GamePly, KeyHistory.begin());
    std::copy(GameMoves.begin() + shift, GameMoves.begin() + GamePly, GameMoves.begin());
    GamePly = GAME_PLY_KEPT;
  }
  KeyHistory[GamePly] = HashKeyOf(GamePosition, SideToMove, LastMove);
}

// "new" and "setboard": the position of the line, an empty table, a fresh game.
// A position the engine cannot play is refused and the old game set aside.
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
  GamePly = 0;  // LastMove comes from the set-up's en-passant field
  ForceMode = 0;
  AutoReply = 0;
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

// Plays a move on the game position for the side to move, with the key
// update. A set-up's key holds an en-passant file only together with the
// double step as LastMove, so MakeMove can always take the file out again.
void PlayGameMove(Move move) {
  if (GamePly >= 0 && GamePly < KEY_HISTORY_SIZE) {
    GameMoves[GamePly] = {(move & ~RIGHTS_FIELD) | Move(GamePosition[CASTLE_RIGHTS] & 15) << 30,
                          GamePosition[HASH_KEY], LastMove};
  }
  MakeMove(GamePosition, GameMailbox, move, SideToMove, 1, LastMove);
  LastMove = move;
  ++GamePly;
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
    UnmakeMove(GamePosition, GameMailbox, played.move, SideToMove, 1, played.keyBefore);
    LastMove = played.lastMoveBefore;
    KeyHistory[GamePly] = played.keyBefore;
  }
}

// The engine's own search from the game position; NO_MOVE when it has no move.
Move SearchGameMove() {
  RecordGameKey();
  const Move move = RootSearch(GamePosition, GameMailbox, SideToMove, MaxDepth, LastMove);
  pollfd input{0, POLLIN, 0};
  SearchEndedWithInput = poll(&input, 1, 0) > 0;
  IgnoreNextUndo = 0;
  return move;
}

// "go": the engine moves for the side to move and prints only the move line.
void EngineMove() {
  const Move reply = SearchGameMove();
  if (reply == NO_MOVE) return;
  PlayGameMove(reply);
  SendMove(reply);
  SideToMove ^= 1;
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
  RecordGameKey();
  PlayGameMove(move);
  PrintBoard(GamePosition, GameMailbox);
  SideToMove ^= 1;
  if (ForceMode) return;

  AutoReply = 1;
  const Move reply = SearchGameMove();
  if (reply == NO_MOVE) return;
  PlayGameMove(reply);
  PrintBoard(GamePosition, GameMailbox);
  SendMove(reply);
  std::printf("\neval score = %i\n", LastScore);
  std::fflush(stdout);
  SideToMove ^= 1;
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

// The feature lines that answer "protover".
constexpr std::array<const char*, 10> FEATURE_LINES = {
    "feature myname=\"" ENGINE_NAME "\"", "feature reuse=1", "feature setboard=1", "feature memory=1",
    "feature smp=1",                      "feature usermove=1", "feature san=0",   "feature time=1",
    "feature debug=1",                    "feature done=1",
};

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

  // Any move or set-up after the search's end leaves "result" nothing to say about it.
  if (word == "new" || word == "setboard" || word == "go" || word == "undo" || word == "remove" ||
      word.find("usermove") != std::string_view::npos) {
    SearchEndedWithInput = 0;
  }

  if (word == "perft") {
    RunPerft();
  } else if (word == "test") {
    RunTestSuite();
  } else if (word == "xboard") {
    XboardMode = 1;
    std::fputs("feature done=0\n", stdout);
  } else if (word.find("protover") != std::string_view::npos) {
    for (const char* feature : FEATURE_LINES) std::printf("%s\n", feature);
  } else if (word == "time") {
    ScanNumbers(line, "time", false, {&ClockTime});
    MoveTimeBudget = BudgetFromClock(ClockTime, TimeIncrement);
    EmergencyLimitMs = EmergencyLimitFromClock(ClockTime);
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
    // Out of force mode the engine takes the side to move and moves, as xboard
    // means it; otherwise "go" moves only before the engine's first reply, so
    // a stray "go" never makes it move twice.
    EnsurePosition();
    const int forced = ForceMode;
    ForceMode = 0;
    if ((forced || AutoReply == 0) && !PositionRefused) EngineMove();
  } else if (word == "undo") {
    if (!IgnoreNextUndo) TakeBack(1);
    IgnoreNextUndo = 0;
  } else if (word == "remove") {
    TakeBack(2);
  } else if (word == "result") {
    // The result text itself is not used.
    if (LastScore > 29900) std::fputs("\ncomputer mates\n", stdout);
    if (SearchEndedWithInput) IgnoreNextUndo = 1;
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
