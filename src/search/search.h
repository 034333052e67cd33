// The search as the front end and the self-tests see it: a request goes in,
// a result comes out. While it runs, the search calls back into the front end
// through the request, for the two things only the front end knows: how to
// print a thinking line, and what a line of input means. The nodes and the
// record they share are internal (search/nodes.h).
#pragma once

#include <cstdint>

#include "board/types.h"
#include "book/book.h"

// Score bounds, in centipawns from the side to move's point of view: the
// window's bound, and the limit beyond which a score means mate (MateScore,
// the checkmated side's score, comes with the evaluation).
constexpr int InfScore = 32000;
constexpr int MateThreshold = 29000;

// The slots of a search's key stack: slot i holds the key of the position
// after i half-moves of the game, the game's below the root's ply and the
// search's own line above it. A line that would run past it is scored by
// the capture search; the front end keeps the game's ply far below it.
constexpr int KEY_HISTORY_SIZE = 1088;

// What may end a search before its depth limit: one choice per search.
enum class SearchEnd : uint8_t {
  DEPTH,  // the depth alone (the self-tests, the benchmark, "sd" without a clock)
  CLOCK,  // the move's time (MoveTime): a deadline between iterations, a hard stop inside one
  TOLD,   // analysis, pondering, UCI's "infinite": the depth, or the front end when it hears a stop
};

// The time of one move, read when the search ends by the CLOCK.
struct MoveTime {
  int64_t budgetMs = 0;      // no iteration starts once this much has passed
  int64_t emergencyMs = -1;  // the running iteration is abandoned once this much has passed; -1 for never
  int64_t fixedMs = -1;      // "st", "movetime": the move takes this long, iteration or not; -1 when not in force
  int nodesPerSecond = 0;    // "nps": time is the node count divided by this; 0 for the wall clock
};

// Where a running search stands, for the status line and for the front end's listening.
struct SearchProgress {
  int depth = 0;             // the iteration being searched
  int moveNumber = 0;        // the number of the root move being searched in it
  int moveCount = 0;         // the number of root moves
  Move currentMove = NO_MOVE;
  int64_t elapsedMs = 0;     // since the search started
  uint32_t nodes = 0;        // NodeCount
  bool held = false;         // the search is over and the front end holds its move (a strength level's time)
};

// One line of thinking output, as the search hands it to the front end.
enum class ThinkingKind : uint8_t {
  START,      // the search is about to iterate (printed even when no iteration runs)
  ITERATION,  // an iteration finished: its best move and the table's line behind it
  FAIL_HIGH,  // a move beat the running iteration's best score `score` in its null window
  BOOK,       // the book was asked (before START): `book` says what it answered, its move in `line` with MOVE
};
// The longest line of moves a thinking line shows.
constexpr int MAX_LINE = 32;
struct ThinkingLine {
  ThinkingKind kind;
  int depth;
  int score;
  int64_t elapsedMs;
  uint32_t nodes;
  int length;                 // moves in `line`: the best (or failing-high) move first
  const Move* line;
  int number = 1;             // which of the iteration's lines (SearchRequest::lines): 1 the best
  const BookProbe* book = nullptr;  // with BOOK
};

// What the front end heard while the search ran.
enum class HeardKind : uint8_t {
  NOTHING,     // go on
  STOP,        // end now: the move of the last printed line stands
  PONDER_HIT,  // the pondered reply came: from now on the search is timed as the engine's own move
};
struct Heard {
  HeardKind kind = HeardKind::NOTHING;
  // For PONDER_HIT: how the move is timed from now on. Time spent pondering
  // counts against a clock's budget; a fixed time per move counts from the hit.
  SearchEnd end = SearchEnd::DEPTH;
  MoveTime time;
};

// The search's two calls into the front end, each handed back the record
// (`context`) that the front end keeps its listening state in.
struct SearchListener {
  void* context = nullptr;
  // Called with each thinking line, and with the book's answer; nothing is
  // printed while null.
  void (*show)(void* context, const ThinkingLine& line) = nullptr;
  // Called at most once a millisecond while the search runs; input is never
  // looked at while null.
  Heard (*hear)(void* context, const SearchProgress& progress) = nullptr;
};

// One search: the position is passed beside it; everything else it depends on is here.
struct SearchRequest {
  int maxDepth = 1;           // deepest iteration
  SearchEnd end = SearchEnd::DEPTH;
  MoveTime time;              // with SearchEnd::CLOCK
  int sureDepth = 0;          // iterations up to this depth start and finish whatever the clock's limits say
  uint32_t nodeLimit = 0;     // the running iteration is abandoned at this NodeCount; 0 for none
  int gamePly = 0;            // the root's ply in the game: its slot of the key stack
  // The keys of the game's positions before the root, by ply: gameKeys[i]
  // after i half-moves, for i below gamePly (those from repetitionFloor up
  // are read, and only below KEY_HISTORY_SIZE); null for a game without them.
  const HashKey* gameKeys = nullptr;
  int repetitionFloor = 0;    // the first ply of the game a position of the search can repeat
  int halfMoves = 0;          // the root's half-moves since a capture or pawn move (the fifty-move count)
  bool useBook = false;       // early in the game (gamePly up to the book's limit) the book may answer
  const Move* onlyMoves = nullptr;  // UCI's "searchmoves": the root moves to choose from,
  int onlyCount = 0;                // every legal move while this is 0 (or names none of them)
  const Move* excludedMoves = nullptr;  // xboard's "exclude": root moves left out; with every
  int excludedCount = 0;                // legal move left out the root has none
  // The lines each iteration shows (UCI's MultiPV): line 1 the best root
  // move as with 1, line i the best without the first moves of lines 1..i-1.
  int lines = 1;
  SearchListener listener;    // the front end's two calls
};

// Why a search stopped before its depth limit; NONE when it ran to it.
enum class StopReason : uint8_t { NONE, DEADLINE, EMERGENCY, NODE_LIMIT, INPUT };

struct SearchResult {
  Move move = NO_MOVE;       // NO_MOVE when the side to move has none
  int score = 0;             // the move's score: -InfScore when no iteration finished
  int depth = 0;             // the last iteration that finished, 0 for none
  bool fromBook = false;     // the book's move, unsearched
  bool failHigh = false;     // a stop came after the running iteration showed a move failing high: `move` is that move
  bool lowerBound = false;   // and `score` is only the bound it beat (its re-search did not finish, or fell short)
  bool ponderHit = false;    // the reply this search pondered on came, and it became the engine's own
  StopReason stop = StopReason::NONE;
  double seconds = 0.0;      // wall time the search took
  SearchProgress at;         // where it stood when it ended
};

// Chooses the move for `side` in pos: the book's when it is legal, else the
// best found by iterative deepening under the request's limits. pos comes back
// as it was, and the game's keys are only read. Writes NodeCount and the table.
SearchResult RootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request);

// The legal moves of `side`, best first by the move ordering's scores (equal
// scores in the generator's order), for a front end that lists or expects
// moves (search/move_order.cpp).
int OrderedMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
// The move the table holds for a position, when it is legal there; else
// NO_MOVE (search/move_picker.cpp).
Move TableReply(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove);
