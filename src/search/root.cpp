// The root of the search: book hand-off, the table's first move, iterative
// deepening under the root's own window scheme, and the thinking output.
#include <climits>
#include <cstdio>

#include "board/build.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "book/book.h"
#include "search/move_order.h"
#include "search/nodes.h"
#include "search/tt.h"

int MoveTimeBudget = 0;
int LastScore = 0;
double LastSearchTime = 0.0;

namespace {

// One thinking line: depth, score, centiseconds since the search started,
// nodes, then the move text. Also brings LastSearchTime up to date.
void PrintThinking(int depth, int score, Move move, int64_t startMs) {
  LastSearchTime = double(ProcessClockMs() - startMs) / 1000.0;
  std::printf("%i %i %lld %lu %s\n", depth, score, WholeNumber(LastSearchTime * 100.0),
              static_cast<unsigned long>(NodeCount), MoveText(move).c_str());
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
  s.limits = LimitsOfMove(maxDepth, s.startMs);
  s.stop = StopReason::NONE;
  s.pollCount = STOP_POLL_INTERVAL - 1;
  s.sums = EvalSumsOf(pos);
  return s;
}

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
  const int count = OrderedRootMoves(pos, mailbox, rootList, side, lastMove);
  if (count == 0) return NO_MOVE;

  // 4. Early in the game the book answers, when its move is legal here.
  if (GamePly <= BOOK_PLY_LIMIT) {
    const Move candidate = ProbeBook(pos, mailbox, side, lastMove);
    if (candidate != NO_MOVE) {
      for (int i = 0; i < count; ++i) {
        if (SameMove(candidate, rootList[i])) return candidate;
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

  // 6. Header, printed even when no iteration runs.
  std::printf("depth score time nodes move\n");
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
        sums = SearchMake(s, pos, mailbox, move, side, lastMove);
        if (!fullWindow) {
          score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -bestScore - 1, -bestScore);
          if (score > bestScore) {
            fullWindow = true;
            PrintThinking(depth, bestScore, move, s.startMs);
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
      PrintThinking(depth, bestScore, bestMove, s.startMs);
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
  return bestMove;
}
