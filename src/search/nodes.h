// The search's inside, below search/search.h: the record of one search and
// the node functions that share it. Only the search and its tests include it.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "board/makemove.h"
#include "board/types.h"
#include "eval/evaluate.h"
#include "search/search.h"

// The process clock reading of a stop that never comes.
constexpr int64_t NEVER_MS = INT64_MAX;
// A node deadline that never comes.
constexpr int64_t NEVER_NODES = INT64_MAX;

// The limits of one search, fixed when it starts (and again at a ponder hit).
struct SearchLimits {
  int maxDepth;           // deepest iteration
  int sureDepth;          // iterations up to this one run whatever the deadline and the emergency stop say
  bool noDeadline;        // the time of day never ends the search (SearchEnd DEPTH or TOLD, and "nps")
  int64_t deadlineMs;     // time of day after which no new iteration starts
  int64_t deadlineNodes;  // the deadline counted in nodes ("nps"): NodeCount past which no iteration starts
  int64_t stopAtMs;       // process clock at which the running iteration is abandoned, or NEVER_MS
  uint32_t nodeLimit;     // NodeCount at which the running iteration is abandoned; 0 for none
};

// Nodes between two polls of the stop.
constexpr uint32_t STOP_POLL_INTERVAL = 1024;

// Everything one search shares across its nodes, set by BeginSearch when the
// search starts and passed down to every node.
struct SearchState {
  SearchLimits limits;
  int64_t startMs;       // process clock when the search began (for the printed times)
  StopReason stop;       // why the search stopped, once it has
  uint32_t pollLeft;     // nodes to the next poll of the stop, counted whatever NodeCount does
  int64_t listenedAtMs;  // process clock when input was last looked at
  bool ponderHit;        // the reply this search pondered on came, and it became the engine's own
  bool hearDue;          // a capture-search node was due to hear the input and left it to the next node
                         // of the alpha-beta search (PollStopInCaptures)
  int repetitionFloor;   // the lowest slot of `keys` a node of this search can repeat
  // The front end's calls: its hearing of the input while the search runs (none while null).
  SearchListener listener;
  // Where the root stands: the iteration, the root move being searched.
  SearchProgress progress;
  // The evaluation sums of the position being searched, kept up to date by
  // every move of the search, so that the capture search need not sum the
  // pieces at each node.
  EvalSums sums;
  // The key stack (KEY_HISTORY_SIZE): the game's keys from the repetition
  // floor to the root, copied from the request, then the root's and each
  // node's own at its ply, for the repetition test of the nodes below.
  std::array<HashKey, KEY_HISTORY_SIZE> keys;
};

// Thrown out of the search when the running iteration is abandoned; caught by the root.
struct SearchAbandoned {};

// Time control inside the search (timer.cpp). The limits of a search that
// begins at startMs (process clock), from its request.
SearchLimits LimitsOfMove(const SearchRequest& request, int64_t startMs);
// The limits once the reply a search pondered on has come, at nowMs: `hit`
// says how the move is timed, counted from the start of the search (startMs)
// for a clock's budget and from the hit for a fixed time.
SearchLimits LimitsAfterPonderHit(const SearchLimits& pondering, const Heard& hit, int64_t startMs, int64_t nowMs);
// True once the deadline has passed; the root asks before each iteration,
// and records why it stopped.
bool DeadlinePassed(SearchState& s);
// The time a thinking line shows: the wall time since the search began, or
// under "nps" the time its nodes stand for.
int64_t ShownSearchMs(const SearchState& s, const SearchRequest& request);
// Reads the clock (and the node count) every poll, and lets the front end
// look at its input; throws SearchAbandoned once a stop is due, with the
// reason in s.stop.
void CheckStop(SearchState& s);
// CheckStop without the input: when the front end is due to look at it,
// s.hearDue says so to the next alpha-beta node instead.
void CheckStopUnheard(SearchState& s);

// The record of a search of pos under `request`: the clocks read, the limits
// taken from the request, the sums of pos from scratch, the first node set
// to poll the stop at once, and in its key stack the game's keys from the
// repetition floor up to the root.
SearchState BeginSearch(const Position& pos, const SearchRequest& request);

// The half-moves without a capture or pawn move at which the game is drawn
// by the fifty-move rule.
constexpr int FIFTY_MOVE_HALF_MOVES = 100;
// The line of moves the table holds behind `first` in pos, for a thinking
// line: first, then each position's table move while it is legal there, at
// most MAX_LINE moves, ending where the game would end (root.cpp says where).
// pos comes back as it was, and no node is counted.
int TableLine(Position& pos, Mailbox& mailbox, int side, Move lastMove, Move first, const SearchRequest& request,
              std::array<Move, MAX_LINE>& line);

// Score of the node from the side to move's view, fail-soft on the high side
// and fail-hard on the low side. Leaves pos and mailbox as it found them.
int AlphaBeta(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg lastMove,
              int alpha, int beta, bool countNodes, bool allowNull);
// The move to search first at a node that has none, from a reduced search.
Move IidSearch(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg lastMove,
               int alpha, int beta);
// The capture search's score of the node, from the side to move's view.
int Quiesce(SearchState& s, Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, int alpha, int beta,
            bool countNodes);
// The same for a node whose caller has already asked whether the side to
// move is in check: inCheck is InCheck (pos, side).
int QuiesceChecked(SearchState& s, Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, int alpha, int beta,
                   bool countNodes, bool inCheck);

// Plays a move of the search: board, key and sums; returns the sums before it.
[[gnu::always_inline]] inline EvalSums SearchMake(SearchState& s, Position& pos, Mailbox& mailbox, MoveArg move,
                                                  int side, MoveArg lastMove) {
  const EvalSums before = s.sums;
  MakeMove(pos, mailbox, move, side, WITH_KEY, lastMove);
  EvalSumsMake(s.sums, move, side);
  return before;
}
// Takes a move of the search back: the board, the key saved by the node and the sums before it.
[[gnu::always_inline]] inline void SearchUnmake(SearchState& s, Position& pos, Mailbox& mailbox, MoveArg move,
                                                int side, KeyArg key, const EvalSums& before) {
  UnmakeMove(pos, mailbox, move, side, WITH_KEY, key);
  s.sums = before;
}

// Whether a capture-search node may hear the input itself. Not in the
// WebAssembly build (board/build.h): there hearing may suspend the whole
// program (the portable engine, Asyncify), and a function that may suspend
// carries Asyncify's bookkeeping around every call that may; the capture
// search, most of the nodes, runs about 12% faster without it. A
// capture-search node that is due to hear leaves it to the next alpha-beta
// node (HearIfDue); the limits and the clock are checked alike in every build.
constexpr bool HEAR_IN_CAPTURE_SEARCH = !WEBASSEMBLY;

// Called at every counted alpha-beta node: every STOP_POLL_INTERVAL nodes it
// asks whether the search must stop. This counter test is all a node pays;
// every reason to stop is checked in CheckStop.
inline void PollStop(SearchState& s) {
  if (--s.pollLeft == 0) CheckStop(s);
}
// The same at every capture-search node.
inline void PollStopInCaptures(SearchState& s) {
  if constexpr (HEAR_IN_CAPTURE_SEARCH) {
    PollStop(s);
  } else {
    if (--s.pollLeft == 0) CheckStopUnheard(s);
  }
}
// First at every alpha-beta node: the hearing that a capture-search node
// left (never in a build whose capture search hears). A search starts with
// one due, so that its first alpha-beta node hears, as the first node of
// every other build does.
inline void HearIfDue(SearchState& s) {
  if constexpr (!HEAR_IN_CAPTURE_SEARCH) {
    if (s.hearDue) CheckStop(s);
  }
}

