// The steps of a session that both protocols take, each written once: set
// the game up, think about it, expect the opponent's reply, set the clock,
// resize the table, set the options both offer, read the next command line,
// and listen to the input while a search runs. The protocols (command_loop
// for xboard and the console, uci) only read their words and print their
// lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/types.h"
#include "frontend/position_text.h"
#include "search/search.h"

// The initial position.
constexpr std::string_view START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The front end's records of the clock and of the last search.
extern int MoveTimeBudget;     // milliseconds the engine may spend on its next move
extern int64_t EmergencyLimitMs;  // the next move's iteration is abandoned past this; -1 while no clock is set
extern int LastScore;          // score of the last searched move
extern double LastSearchTime;  // seconds the last search took
// The deepest iteration of the protocols' searches: xboard's "sd", the
// default of UCI's "go"; MAX_DEPTH_DEFAULT until "sd".
constexpr int MAX_DEPTH_DEFAULT = 96;
extern int MaxDepth;

// The options both protocols offer (UCI's "setoption", xboard's "option").
extern int MoveOverheadMs;     // "Move Overhead": kept back from every clock before its budget is worked out
extern bool OwnBook;           // "OwnBook": whether the book may answer a move
constexpr int MOVE_OVERHEAD_MAX_MS = 5000;
// UCI's default overhead, for a GUI's own delays and a network's; the xboard
// mode's is 0, so that its clock rule stays as it always was.
constexpr int UCI_MOVE_OVERHEAD_MS = 10;

// How a set-up went: read, or refused for its FEN or for a move.
struct SetUpResult {
  FenRefusal fen = FEN_READ;
  std::string_view badMove;  // the first move that is not legal, when the FEN read
  bool Read() const { return fen == FEN_READ && badMove.empty(); }
};
// Sets the game up from FEN text (whose missing side field keeps SideToMove)
// and the moves played since, checked whole on a copy first: a FEN or move
// the engine cannot play leaves the game as it was. A new game (xboard's
// "new" and "setboard") also empties the table and shows the board.
SetUpResult SetUpPosition(std::string_view fen, std::string_view moves, bool newGame);
// With no set-up yet, the engine acts as if the initial position had been set up.
void EnsurePosition(bool newGame);

// A search of the game position: the request's game ply, the game's keys,
// its repetition floor and half-move count come from the game. The game's records are not touched while it runs (it
// searches a copy), so a protocol may answer lines meanwhile. A searched move
// leaves its score and time in LastScore and LastSearchTime.
SearchResult Think(SearchRequest request);
// The move the table holds for a position, when it is legal there; else NO_MOVE.
Move TableReply(Position& pos, Mailbox& mailbox, int side, Move lastMove);

// The options of the strength levels (UCI's UCI_LimitStrength and UCI_Elo,
// under the same names in the xboard mode). While the limit is off, every
// search is exactly the full-strength one.
extern bool LimitStrength;
extern int StrengthElo;
// "UCI_Elo": a level from STRENGTH_ELO_MIN to STRENGTH_ELO_MAX; a number
// outside counts as the nearer end, which is said; text that is no number
// keeps the old level, and says so.
void SetStrengthElo(std::string_view value);
// A search at the strength the options set, for the protocols' searches of
// the game: Think itself while the limit is off. With it on, the level's
// node budget bounds the search; at a level with a spread it shows
// STRENGTH_LINES lines or more (the protocol sees only as many as the
// request asked for), and the move is chosen among them (the chosen line is
// shown last when it is not the best); a move under a clock, once found, is held until the time the clock
// gives the move has passed, listening as the search did, so that a weak
// level thinks as long as the full strength would.
SearchResult ThinkAtLevel(SearchRequest request);

// A clock of clockTime centiseconds with its increment, to last movesToGo
// moves (0: the rest of the game): the budget and the emergency limit of
// the next move.
void SetClock(int clockTime, int64_t incrementMs, int movesToGo = 0);
// "Threads": the engine searches on one thread; any other value is said to
// be refused, in the protocol's comment form.
void SetThreads(std::string_view value);
// "Move Overhead": milliseconds from 0 to MOVE_OVERHEAD_MAX_MS; another value
// keeps the old one, and says so.
void SetMoveOverhead(std::string_view value);
// "Book File": the book is read from `path` from now on (a relative path
// from the working directory); a path that holds no readable book is said.
void SetBookFile(std::string_view path);
// The move's time as the clock left it.
MoveTime ClockMoveTime();
// A new, empty table of `megabytes`, named `option` in the messages. A size
// that cannot be used keeps the old table and says so; with sayRounding, a
// table smaller than asked says its size too.
void ResizeTable(int megabytes, const char* option, bool sayRounding);

// The text of a command line as every reader takes it, the command loop and
// a running search's judge alike: up to its first NUL (which ends a line as
// it ends a C string), without its line end.
std::string_view CommandText(std::string_view line);

// The next command line (its CommandText), waiting for it. A line over the
// protocol's limit is refused with a message and the next one read; the end
// of input ends the process.
std::string_view NextCommandLine();

// What a line means to the running search, as the protocol in use judges it.
enum class LineVerdict : uint8_t {
  WAITS,       // nothing for this search: it waits for the command loop, and lines behind it are still looked at
  ANSWERED,    // the protocol has answered it at once: it leaves the input
  STOPS,       // the search must end now; the line waits for the command loop
  INTERRUPTS,  // the line exists to end this search ("?", "stop"): it ends it and leaves the input
  PONDER_HIT,  // the pondered reply: it leaves the input, and the search becomes the engine's own
};
using LineJudge = LineVerdict (*)(std::string_view line, const SearchProgress& progress);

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
// Looks at the lines that have arrived since the search last looked, in
// order, up to the first that stops it or brings the pondered reply; each
// is judged as CommandText gives it. Then the end of input and a full
// buffer, as `listening` says.
HeardKind HearLines(LineJudge judge, const SearchProgress& progress, Listening listening);
// After a search that ended on its own while the protocol still waits for a
// stop or the reply: waits for input and judges each line the same way.
HeardKind AwaitLines(LineJudge judge, const SearchProgress& progress);
