// The root of the search: book hand-off, the table's first move, iterative
// deepening under the root's own window scheme, and the thinking output.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

#include "board/build.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/report.h"
#include "book/book.h"
#include "search/listen.h"
#include "search/move_order.h"
#include "search/nodes.h"
#include "search/tt.h"

int MoveTimeBudget = 0;
MoveList RootMovesOnly{};
int RootMovesOnlyCount = -1;
int LastScore = 0;
double LastSearchTime = 0.0;

namespace {

// Keeps, in their order, the root moves that RootMovesOnly names; all of
// them when it names none of them. The new count.
int KeepRootMovesOnly(MoveList& list, int count) {
  MoveList kept;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const auto only = RootMovesOnly.begin();
    if (std::any_of(only, only + RootMovesOnlyCount, [&](Move m) { return SameMove(m, list[i]); })) kept[n++] = list[i];
  }
  if (n == 0) return count;
  std::copy(kept.begin(), kept.begin() + n, list.begin());
  return n;
}

// The longest line of moves a thinking line shows.
constexpr int MAX_LINE = 32;

// The line of moves the table holds behind `first` in pos: first, then each
// position's table move while it is legal there and the line does not come
// back to a position it passed; at most MAX_LINE moves. pos comes back as it
// was, and no node is counted.
int TableLine(Position& pos, Mailbox& mailbox, int side, Move lastMove, Move first, std::array<Move, MAX_LINE>& line) {
  std::array<HashKey, MAX_LINE> keys{};
  int length = 0;
  Move next = first, previous = lastMove;
  while (length < MAX_LINE) {
    MoveList list;
    const int count = GenerateMoves(pos, mailbox, list, side, previous);
    const Move* legal = std::find_if(list.begin(), list.begin() + count, [&](Move m) { return SameMove(m, next); });
    if (legal == list.begin() + count) break;
    keys[length] = pos[HASH_KEY];
    line[length] = *legal;
    MakeMove(pos, mailbox, *legal, side, WITH_KEY, previous);
    previous = line[length++];
    side ^= 1;
    if (std::find(keys.begin(), keys.begin() + length, pos[HASH_KEY]) != keys.begin() + length) break;
    const TTEntry* entry = TTProbe(pos[HASH_KEY]);
    if (entry == nullptr || entry->move == NO_MOVE) break;
    next = entry->move;
  }
  for (int i = length - 1; i >= 0; --i) {
    side ^= 1;
    UnmakeMove(pos, mailbox, line[i], side, WITH_KEY, keys[i]);
  }
  return length;
}

// Brings LastSearchTime up to date; the elapsed time in milliseconds.
int64_t Elapsed(int64_t startMs) {
  const int64_t ms = ProcessClockMs() - startMs;
  LastSearchTime = double(ms) / 1000.0;
  return ms;
}

// An xboard thinking line without its move column: depth, score, centiseconds
// since the search started, nodes.
void PrintThinkingNumbers(int depth, int score, int64_t startMs) {
  Elapsed(startMs);
  std::printf("%i %i %lld %lu ", depth, score, WholeNumber(LastSearchTime * 100.0), static_cast<unsigned long>(NodeCount));
}

// The line that announces a move beating the running iteration's best score
// (xboard only): the score to beat, and that move.
void PrintFailHigh(int depth, int score, Move move, int64_t startMs) {
  if (Speaking != SPEAK_XBOARD) return;
  PrintThinkingNumbers(depth, score, startMs);
  std::printf("%s\n", MoveText(move).c_str());
  std::fflush(stdout);
}

// UCI's score: centipawns, or beyond the mate threshold the moves to mate
// (negative when the engine is the side that is mated).
void PrintUciScore(int score) {
  if (score > MateThreshold) {
    std::printf("score mate %i", MateScore + 1 - score);
  } else if (score < -MateThreshold) {
    std::printf("score mate %i", -(MateScore + 1 + score));
  } else {
    std::printf("score cp %i", score);
  }
}

// The line of a finished iteration with pos at the root: in xboard the best
// move (in analysis the table's line behind it), in UCI an "info" line with
// the line of moves.
void PrintIteration(Position& pos, Mailbox& mailbox, int side, Move lastMove, int depth, int score, Move best,
                    int64_t startMs) {
  if (Speaking == SPEAK_NOTHING) return;
  if (Speaking == SPEAK_XBOARD && Listening != LISTEN_ANALYSIS) {
    PrintThinkingNumbers(depth, score, startMs);
    std::printf("%s\n", MoveText(best).c_str());
    std::fflush(stdout);
    return;
  }
  std::array<Move, MAX_LINE> line{};
  const int length = TableLine(pos, mailbox, side, lastMove, best, line);
  if (Speaking == SPEAK_XBOARD) {
    PrintThinkingNumbers(depth, score, startMs);
  } else {
    const int64_t ms = Elapsed(startMs);
    std::printf("info depth %i ", depth);
    PrintUciScore(score);
    std::printf(" nodes %lu nps %llu time %lld pv", static_cast<unsigned long>(NodeCount),
                static_cast<unsigned long long>(uint64_t(NodeCount) * 1000 / uint64_t(std::max<int64_t>(ms, 1))),
                static_cast<long long>(ms));
  }
  for (int i = 0; i < length; ++i) std::printf("%s%s", Speaking == SPEAK_UCI || i > 0 ? " " : "", MoveText(line[i]).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// The child's score, seen from the root.
inline int RootChildScore(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg move,
                          int alpha, int beta) {
  return ParentScore(AlphaBeta(s, pos, mailbox, side, depth, ply, move, alpha, beta, 1, 1));
}

}  // namespace

// The one place where a search's record is set: the start on the process
// clock, then the limits (whose deadline counts from after it), the sums.
SearchState BeginSearch(const Position& pos, int maxDepth) {
  SearchState s{};
  s.startMs = ProcessClockMs();
  s.limits = LimitsOfMove(maxDepth, s.startMs, NextTiming);
  s.stop = StopReason::NONE;
  s.pollLeft = 1;
  s.listenedAtMs = -1;
  s.repetitionFloor = std::clamp(RepetitionFloor, 0, std::max(GamePly, 0));
  s.sums = EvalSumsOf(pos);
  ListenFromStart();
  return s;
}

namespace {

// The record of the last search as it ended, for its status line and for
// what the front end asks about how it ended.
SearchState LastSearch{};

// Keeps the record of the search that is returning.
Move Ended(const SearchState& s, Move move) {
  LastSearch = s;
  LastSearch.endMs = ProcessClockMs();
  return move;
}

}  // namespace

namespace {

// "stat01: TIME NODES PLY MOVESLEFT TOTALMOVES MOVE", the time in centiseconds.
void PrintStatusLine(const SearchState& s, long long centis) {
  std::printf("stat01: %lld %lu %i %i %i", centis, static_cast<unsigned long>(NodeCount), s.depth,
              s.moveCount - s.moveNumber, s.moveCount);
  if (s.currentMove != NO_MOVE) std::printf(" %s", MoveText(s.currentMove).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

}  // namespace

void PrintStatus(const SearchState& s) { PrintStatusLine(s, (ProcessClockMs() - s.startMs) / 10); }

// After the search: where it ended, at the time it took.
void PrintSearchStatus() { PrintStatusLine(LastSearch, (LastSearch.endMs - LastSearch.startMs) / 10); }

bool StoppedByInput() { return LastSearch.stop == StopReason::INPUT; }
bool HeardReply() { return LastSearch.heardReply; }

// Chooses the move for `side`: the book's when it is legal, else the best of
// the last finished iteration (or the first move when none finished).
Move RootSearch(Position& pos, Mailbox& mailbox, int side, int maxDepth, Move lastMove) {
  // 1. Fresh node count; the limits are fixed before anything else costs time.
  NodeCount = 0;
  SearchState s = BeginSearch(pos, maxDepth);

  // 2. The root's key joins the game's history (the front end keeps GamePly
  //    inside it; a slot outside is never written).
  const HashKey key = pos[HASH_KEY];
  const bool plyInHistory = GamePly >= 0 && GamePly < KEY_HISTORY_SIZE;
  if (plyInHistory) KeyHistory[GamePly] = key;
  const int childPly = plyInHistory ? GamePly + 1 : KEY_HISTORY_SIZE;

  // 3. No legal move: nothing to say, nothing to return.
  MoveList rootList;
  int count = OrderedRootMoves(pos, mailbox, rootList, side, lastMove);
  if (count > 0 && RootMovesOnlyCount > 0) count = KeepRootMovesOnly(rootList, count);
  s.moveCount = count;
  if (count == 0) return Ended(s, NO_MOVE);

  // 4. Early in the game the book answers, when its move is legal here.
  if (GamePly <= BOOK_PLY_LIMIT) {
    const Move candidate = ProbeBook(pos, mailbox, side, lastMove);
    if (candidate != NO_MOVE) {
      for (int i = 0; i < count; ++i) {
        if (SameMove(candidate, rootList[i])) return Ended(s, candidate);
      }
    }
  }

  // 5. First move: the table's, when it is one of the legal root moves.
  Move bestMove = rootList[0];
  if (const TTEntry* entry = TTProbe(key);
      entry != nullptr && (entry->bound == TT_EXACT || entry->bound == TT_LOWER) && entry->move != NO_MOVE) {
    for (int i = 0; i < count; ++i) {
      if (SameMove(entry->move, rootList[i])) {
        bestMove = rootList[i];
        break;
      }
    }
  }

  // 6. Header, printed even when no iteration runs (xboard only).
  if (Speaking == SPEAK_XBOARD) std::printf("depth score time nodes move\n");
  int bestScore = -InfScore;

  // 7. Iterative deepening; the deadline is read only before an iteration.
  //    A stop (in a game, the emergency stop) may abandon a running
  //    iteration: the position then comes back from a copy, and the move and
  //    score are those of the last finished iteration (the first move and
  //    -InfScore when none finished).
  Move finishedMove = bestMove;
  int finishedScore = bestScore;
  const Position rootPos = pos;
  const Mailbox rootMailbox = mailbox;
  try {
    for (int depth = 1; depth <= s.limits.maxDepth; ++depth) {
      // 7.1. Past the deadline no new iteration starts.
      if (DeadlinePassed(s)) break;

      // 7.2. The best move so far, with the full window.
      const Move first = bestMove;
      s.depth = depth;
      s.moveNumber = 1;
      s.currentMove = first;
      EvalSums sums = SearchMake(s, pos, mailbox, first, side, lastMove);
      int score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, first, -InfScore, InfScore);
      SearchUnmake(s, pos, mailbox, first, side, key, sums);
      bool fullWindow = false;
      if (score <= -InfScore) {
        score = -InfScore;
        fullWindow = true;
      }
      bestScore = score;

      // 7.3. The other moves: a null window at bestScore, re-searched from
      //      bestScore upward when it fails high (the line shows the old score).
      for (int i = 0; i < count; ++i) {
        const Move move = rootList[i];
        if (SameMove(move, first)) continue;
        ++s.moveNumber;
        s.currentMove = move;
        sums = SearchMake(s, pos, mailbox, move, side, lastMove);
        if (!fullWindow) {
          score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -bestScore - 1, -bestScore);
          if (score > bestScore) {
            fullWindow = true;
            PrintFailHigh(depth, bestScore, move, s.startMs);
            score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -InfScore, -bestScore);
          }
        } else {
          score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -InfScore, -bestScore);
        }
        SearchUnmake(s, pos, mailbox, move, side, key, sums);
        rootList[i] = WithScore(move, score);
        if (score > bestScore) {
          bestScore = score;
          bestMove = rootList[i];
          fullWindow = false;
        }
      }

      // 7.4. The next iteration takes the moves in this iteration's score order.
      OrderRootMoves(rootList, count);

      // 7.5. The iteration line.
      PrintIteration(pos, mailbox, side, lastMove, depth, bestScore, bestMove, s.startMs);
      finishedMove = bestMove;
      finishedScore = bestScore;
      if (depth == INT_MAX) break;
    }
  } catch (const SearchAbandoned&) {
    pos = rootPos;
    mailbox = rootMailbox;
    bestMove = finishedMove;
    bestScore = finishedScore;
  }

  // 8. Results for the front end.
  LastSearchTime = double(ProcessClockMs() - s.startMs) / 1000.0;
  std::fflush(stdout);
  LastScore = bestScore;
  return Ended(s, bestMove);
}
