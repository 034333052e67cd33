// What both protocols share: the session's record (the protocol spoken, the
// game, the options' values, the clock, the last search) and the steps each
// writes once: set the game up, think about it, set the clock, resize the
// table, read the next command line, and hear the input while a search
// runs. The protocols (the xboard_* units and command_loop for xboard and
// the console, uci) read their words and print their lines; the options are
// read through frontend/options.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/types.h"
#include "frontend/game.h"
#include "frontend/position_text.h"
#include "frontend/report.h"
#include "search/search.h"
#include "search/strength.h"

// The initial position.
constexpr std::string_view START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The values of the options (frontend/options.h reads and sets them).
struct OptionValues {
  int moveOverheadMs = 0;     // "Move Overhead": kept back from every clock before its budget is worked out
  bool ownBook = true;        // "OwnBook": whether the book may answer a move
  bool ponder = false;        // UCI's "Ponder": the GUI will ask the engine to ponder
  int multiPv = 1;            // UCI's "MultiPV": the lines each iteration shows
  bool limitStrength = false; // "UCI_LimitStrength": play at the level of strengthElo
  int strengthElo = STRENGTH_ELO_DEFAULT;
};

// The deepest iteration of a search that sets no depth: xboard's until
// "sd", UCI's "go" without "depth".
constexpr int MAX_DEPTH_DEFAULT = 96;

// The next move's time, as the protocol's clock last gave it.
struct Clock {
  int budgetMs = 0;          // no iteration starts once this much has passed
  int64_t emergencyMs = -1;  // the running iteration is abandoned past this; -1 while no clock is set
};

// What both protocols' sessions share: the protocol spoken, the game, the
// options, the clock, what the last searched move gave, and the strength
// levels' generator.
struct Session {
  Protocol protocol = SPEAK_XBOARD;  // xboard until the first command is "uci"
  Game game;
  OptionValues options;
  Clock clock;
  // The last search that searched its move (not the book's): its score and
  // time are the engine's last score and thinking time.
  SearchResult last;
  uint64_t choiceRandom = 0;  // seeded at the first choice among lines
};

// How a set-up went: read, or refused for its FEN or for a move.
struct SetUpResult {
  FenRefusal fen = FEN_READ;
  std::string_view badMove;  // the first move that is not legal, when the FEN read
  bool Read() const { return fen == FEN_READ && badMove.empty(); }
};
// Sets the game up from FEN text (whose missing side field keeps its side to move)
// and the moves played since, checked whole on a copy first: a FEN or move
// the engine cannot play leaves the game as it was. A new game (xboard's
// "new" and "setboard") also empties the table and shows the board.
SetUpResult SetUpPosition(Game& game, std::string_view fen, std::string_view moves, bool newGame);
// With no set-up yet, the engine acts as if the initial position had been set up.
void EnsurePosition(Game& game, bool newGame);

// A search of the session's game position: the request's game ply, the
// game's keys, its repetition floor and half-move count come from the game.
// The game is not touched while it runs (it searches a copy), so a protocol
// may answer lines meanwhile. A searched move leaves its result in
// session.last.
SearchResult Think(Session& session, SearchRequest request);

// A search at the strength the options set, for the protocols' searches of
// the game: Think itself while the limit is off. With it on, the level's
// node budget bounds the search; at a level with a spread it shows
// STRENGTH_LINES lines or more (the protocol sees only as many as the
// request asked for), and the move is chosen among them (the chosen line is
// shown last when it is not the best); a move under a clock, once found, is held until the time the clock
// gives the move has passed, listening as the search did, so that a weak
// level thinks as long as the full strength would.
SearchResult ThinkAtLevel(Session& session, SearchRequest request);

// A clock of clockTime centiseconds with its increment, to last movesToGo
// moves (0: the rest of the game): the budget and the emergency limit of
// the next move, after the Move Overhead is kept back.
void SetClock(Session& session, int clockTime, int64_t incrementMs, int movesToGo = 0);
// The move's time as the clock left it.
MoveTime ClockMoveTime(const Session& session);
// A new, empty table of `megabytes`, named `option` in the messages. A size
// that cannot be used keeps the old table and says so; with sayRounding, a
// table smaller than asked says its size too.
void ResizeTable(Protocol protocol, int megabytes, const char* option, bool sayRounding);

// The text of a command line as every reader takes it, the command loop and
// a running search's judge alike: up to its first NUL (which ends a line as
// it ends a C string), without its line end.
std::string_view CommandText(std::string_view line);

// The next command line (its CommandText), waiting for it. A line over the
// protocol's limit is refused with a message and the next one read; the end
// of input ends the process.
std::string_view NextCommandLine(Protocol protocol);

// What a line means to the running search, as the protocol in use judges it.
enum class LineVerdict : uint8_t {
  WAITS,       // nothing for this search: it waits for the command loop, and lines behind it are still looked at
  ANSWERED,    // the protocol has answered it at once: it leaves the input
  STOPS,       // the search must end now; the line waits for the command loop
  INTERRUPTS,  // the line exists to end this search ("?", "stop"): it ends it and leaves the input
  PONDER_HIT,  // the pondered reply: it leaves the input, and the search becomes the engine's own
};

// How a search takes what its judge cannot: the end of input and a buffer full of waiting lines.
enum class Listening : uint8_t {
  // The xboard engine's own move: it is searched to its own limit whatever
  // arrives, so that a script piped in at once prints what it prints line
  // by line. The end of input waits for the move like any line, and a full
  // buffer only stops the reading until the search ends.
  IN_TURN,
  // Analysis, pondering and UCI: the end of input ends the search at once,
  // and so does a buffer full of waiting lines, since no line behind them
  // could be heard.
  PROMPT,
};
// A protocol's listening while one search runs: its judge of each line, the
// protocol's record the judge reads and writes, how the search takes the end
// of input, and what the judge has learnt. The search is handed its address
// as the context of its calls (Hear, and the protocol's show).
struct Listener;
using LineJudge = LineVerdict (*)(Listener& listener, std::string_view line, const SearchProgress& progress);
struct Listener {
  LineJudge judge = nullptr;
  void* protocol = nullptr;  // the protocol's session record
  Listening listening = Listening::PROMPT;
  // IN_TURN: a search that only its depth ends still stops this long after
  // "quit" or the end of input (when the judge or Hear noted it at
  // orphanedAtMs); -1 for never.
  int64_t orphanLimitMs = -1;
  int64_t orphanedAtMs = -1;
  Heard hit;                 // set by the judge with PONDER_HIT: how the move is timed from then on
};
// The search's hearing of the input, for every protocol: the listener's
// judge over the lines that have arrived since it last looked, then the end
// of input and a full buffer as its `listening` says.
Heard Hear(void* listener, const SearchProgress& progress);
// "quit" or the end of input has reached an IN_TURN search.
void NoteOrphaned(Listener& listener, const SearchProgress& progress);
// The listener's judgement of what has arrived, as Hear makes it.
HeardKind HearLines(Listener& listener, const SearchProgress& progress);
// After a search that ended on its own while the protocol still waits for a
// stop or the reply: waits for input and judges each line the same way.
HeardKind AwaitLines(Listener& listener, const SearchProgress& progress);
