// The root of the search: book hand-off, the table's first move, iterative
// deepening under the root's own window scheme, and the thinking output.
#include <algorithm>
#include <array>
#include <climits>

#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "search/move_order.h"
#include "search/move_picker.h"
#include "search/nodes.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

// Keeps, in their order, the root moves that `named` names (keepNamed) or
// does not name; the new count. A list of which none would be kept stays
// whole when keepNamed (UCI's "searchmoves" naming no legal move).
int FilterRootMoves(MoveList& list, int count, const Move* named, int namedCount, bool keepNamed) {
  MoveList kept;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const bool isNamed = std::any_of(named, named + namedCount, [&](Move m) { return SameMove(m, list[i]); });
    if (isNamed == keepNamed) kept[n++] = list[i];
  }
  if (n == 0 && keepNamed) return count;
  std::copy(kept.begin(), kept.begin() + n, list.begin());
  return n;
}

// The times the position of key has stood in the game since the request's
// repetition floor, the root excluded (none while the game's ply lies
// outside the key stack, or the request has no keys).
int GameOccurrences(const SearchRequest& request, HashKey key) {
  const int gamePly = request.gamePly;
  if (gamePly < 0 || gamePly >= KEY_HISTORY_SIZE || request.gameKeys == nullptr) return 0;
  const int floor = std::clamp(request.repetitionFloor, 0, gamePly);
  return int(std::count(request.gameKeys + floor, request.gameKeys + gamePly, key));
}

}  // namespace

// The line ends where the game would, after the move that makes a threefold
// repetition (the game's positions since its repetition floor counting with
// the line's) or reaches the fifty-move point (a hundred half-moves from the
// request's count without a capture or pawn move); and, as before, where it
// comes back to a position it passed or the table has no legal move.
int TableLine(Position& pos, Mailbox& mailbox, int side, Move lastMove, Move first, const SearchRequest& request,
              std::array<Move, MAX_LINE>& line) {
  std::array<HashKey, MAX_LINE> keys{};
  int length = 0, halfMoves = request.halfMoves;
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
    halfMoves = MovePiece(previous) == PAWN || MoveCaptured(previous) != EMPTY ? 0 : halfMoves + 1;
    const HashKey key = pos[HASH_KEY];
    const int inLine = int(std::count(keys.begin(), keys.begin() + length, key));
    if (inLine > 0 || inLine + GameOccurrences(request, key) >= 2 || halfMoves >= FIFTY_MOVE_HALF_MOVES) break;
    const auto entry = TTProbe(key);
    if (!entry || entry->move == NO_MOVE) break;
    next = entry->move;
  }
  for (int i = length - 1; i >= 0; --i) {
    side ^= 1;
    UnmakeMove(pos, mailbox, line[i], side, WITH_KEY, keys[i]);
  }
  return length;
}

namespace {

// Hands a thinking line to the front end, when it asked for them: the
// numbers as they stand now, and `length` moves of `line`.
void Show(const SearchState& s, const SearchRequest& request, ThinkingKind kind, int depth, int score,
          const Move* line, int length, int number) {
  const SearchListener& listener = request.listener;
  if (listener.show == nullptr) return;
  listener.show(listener.context, {kind, depth, score, ShownSearchMs(s, request), NodeCount, length, line, number});
}

// The book's answer, its move as the line when it has one.
void ShowBook(const SearchState& s, const SearchRequest& request, const BookProbe& probe) {
  const SearchListener& listener = request.listener;
  if (listener.show == nullptr) return;
  const int length = probe.answer == BookAnswer::MOVE ? 1 : 0;
  listener.show(listener.context,
                {ThinkingKind::BOOK, 0, 0, ShownSearchMs(s, request), NodeCount, length, &probe.move, 1, &probe});
}

// An iteration's line `number`: its best move and the table's line behind it.
void ShowIteration(const SearchState& s, const SearchRequest& request, Position& pos, Mailbox& mailbox, int side,
                   Move lastMove, int depth, int score, Move best, int number) {
  if (request.listener.show == nullptr) return;
  std::array<Move, MAX_LINE> line{};
  const int length = TableLine(pos, mailbox, side, lastMove, best, request, line);
  Show(s, request, ThinkingKind::ITERATION, depth, score, line.data(), length, number);
}

// The child's score, seen from the root.
inline int RootChildScore(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg move,
                          int alpha, int beta) {
  return ParentScore(AlphaBeta(s, pos, mailbox, side, depth, ply, move, alpha, beta, true, true));
}

// The fail-high line the running iteration showed last: the move a stop
// plays, at the score it beat (`bound`) or at its own once its re-search beat it.
struct ShownFailHigh {
  Move move = NO_MOVE;
  int score = 0;
  bool bound = false;
};

// Where one line of an iteration searches: the root position, the line's
// number and its root moves, list[0, count), which the line writes its
// scores into.
struct RootLine {
  Position& pos;
  Mailbox& mailbox;
  int side;
  Move lastMove;
  int childPly;
  int number;
  MoveList& list;
  int count;
};

// One line of an iteration, steps 7.2 and 7.3 of the root: `shown` keeps
// the last fail-high line it shows, and each move after the first gets its
// score in its entry. The line's best move; its score in bestScore.
Move SearchLine(SearchState& s, const SearchRequest& request, const RootLine& root, int depth, Move first,
                int& bestScore, ShownFailHigh& shown) {
  Position& pos = root.pos;
  Mailbox& mailbox = root.mailbox;
  const int side = root.side, childPly = root.childPly;
  const Move lastMove = root.lastMove;
  const HashKey key = pos[HASH_KEY];
  // 7.2. The first move, with the full window.
  s.progress.moveNumber = 1;
  s.progress.currentMove = first;
  EvalSums sums = SearchMake(s, pos, mailbox, first, side, lastMove);
  int score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, first, -InfScore, InfScore);
  SearchUnmake(s, pos, mailbox, first, side, key, sums);
  bool fullWindow = false;
  if (score <= -InfScore) {
    score = -InfScore;
    fullWindow = true;
  }
  bestScore = score;
  Move bestMove = first;

  // 7.3. The other moves: a null window at bestScore, re-searched from
  //      bestScore upward when it fails high (the line shows the old score).
  for (int i = 0; i < root.count; ++i) {
    const Move move = root.list[i];
    if (SameMove(move, first)) continue;
    ++s.progress.moveNumber;
    s.progress.currentMove = move;
    sums = SearchMake(s, pos, mailbox, move, side, lastMove);
    if (!fullWindow) {
      score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -bestScore - 1, -bestScore);
      if (score > bestScore) {
        fullWindow = true;
        Show(s, request, ThinkingKind::FAIL_HIGH, depth, bestScore, &move, 1, root.number);
        shown = {move, bestScore, true};
        score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -InfScore, -bestScore);
        if (score > bestScore) shown = {move, score, false};
      }
    } else {
      score = RootChildScore(s, pos, mailbox, !side, depth - 1, childPly, move, -InfScore, -bestScore);
    }
    SearchUnmake(s, pos, mailbox, move, side, key, sums);
    root.list[i] = WithScore(move, score);
    if (score > bestScore) {
      bestScore = score;
      bestMove = root.list[i];
      fullWindow = false;
    }
  }
  return bestMove;
}

}  // namespace

// The one place where a search's record is set: the start on the process
// clock, then the limits (whose deadline counts from after it), the sums,
// and the game's keys that the repetition test can meet (from the floor to
// the root, as far as the key stack reaches).
SearchState BeginSearch(const Position& pos, const SearchRequest& request) {
  SearchState s{};
  s.startMs = ProcessClockMs();
  s.limits = LimitsOfMove(request, s.startMs);
  s.stop = StopReason::NONE;
  s.pollLeft = 1;
  s.listenedAtMs = -1;
  s.ponderHit = false;
  s.hearDue = !HEAR_IN_CAPTURE_SEARCH;
  s.repetitionFloor = std::clamp(request.repetitionFloor, 0, std::max(request.gamePly, 0));
  s.listener = request.listener;
  s.sums = EvalSumsOf(pos);
  if (request.gameKeys != nullptr) {
    const int end = std::min(request.gamePly, KEY_HISTORY_SIZE);
    for (int ply = s.repetitionFloor; ply < end; ++ply) s.keys[size_t(ply)] = request.gameKeys[ply];
  }
  return s;
}

namespace {

// The result of the search that is returning.
SearchResult Ended(const SearchState& s, Move move, int score, int depth) {
  SearchResult result;
  result.move = move;
  result.score = score;
  result.depth = depth;
  result.ponderHit = s.ponderHit;
  result.stop = s.stop;
  result.at = s.progress;
  result.at.elapsedMs = ProcessClockMs() - s.startMs;
  result.at.nodes = NodeCount;
  result.seconds = double(result.at.elapsedMs) / 1000.0;
  return result;
}

}  // namespace

// Chooses the move for `side`: the book's when it is legal, else the best of
// the last finished iteration (or the first move when none finished). A stop
// inside an iteration that has shown a move failing high plays that move: it
// has beaten the iteration's best score, and the last line shown names it.
SearchResult RootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request) {
  // 1. Fresh node count; the limits are fixed before anything else costs time.
  NodeCount = 0;
  SearchState s = BeginSearch(pos, request);

  // 2. The root's key joins the game's on the key stack (the front end
  //    keeps the game's ply inside it; a slot outside is never written).
  const HashKey key = pos[HASH_KEY];
  const int gamePly = request.gamePly;
  const bool plyInHistory = gamePly >= 0 && gamePly < KEY_HISTORY_SIZE;
  if (plyInHistory) s.keys[size_t(gamePly)] = key;
  const int childPly = plyInHistory ? gamePly + 1 : KEY_HISTORY_SIZE;

  // 3. No legal move: nothing to say, nothing to return.
  MoveList rootList;
  int count = OrderedRootMoves(pos, mailbox, rootList, side, lastMove);
  if (request.onlyCount > 0) count = FilterRootMoves(rootList, count, request.onlyMoves, request.onlyCount, true);
  if (request.excludedCount > 0) {
    count = FilterRootMoves(rootList, count, request.excludedMoves, request.excludedCount, false);
  }
  s.progress.moveCount = count;
  if (count == 0) return Ended(s, NO_MOVE, 0, 0);

  // 4. Early in the game the book answers, when its move is legal here; the
  //    front end hears what the book said, whether its move is played or not.
  if (request.useBook && gamePly <= BOOK_PLY_LIMIT) {
    const BookProbe probe = ProbeBook(pos, mailbox, side, lastMove);
    ShowBook(s, request, probe);
    const Move candidate = probe.answer == BookAnswer::MOVE ? probe.move : NO_MOVE;
    if (candidate != NO_MOVE) {
      for (int i = 0; i < count; ++i) {
        if (SameMove(candidate, rootList[i])) {
          SearchResult result = Ended(s, candidate, 0, 0);
          result.fromBook = true;
          return result;
        }
      }
    }
  }

  // 5. First move: the table's, when it is legal and one of the root moves
  //    (its entry of the list, which carries the score the order reads).
  Move bestMove = rootList[0];
  if (const auto entry = TTProbe(key);
      entry && (entry->bound == TT_EXACT || entry->bound == TT_LOWER) && entry->move != NO_MOVE) {
    const Move tableMove = LegalTableMove(pos, mailbox, side, lastMove, entry->move);
    for (int i = 0; i < count && tableMove != NO_MOVE; ++i) {
      if (SameMove(tableMove, rootList[i])) {
        bestMove = rootList[i];
        break;
      }
    }
  }

  // 6. The front end hears that iterations begin, even when none runs.
  Show(s, request, ThinkingKind::START, 0, 0, nullptr, 0, 1);
  int bestScore = -InfScore;

  // 7. Iterative deepening; the deadline is read only before an iteration.
  //    A stop (in a game, the emergency stop) may abandon a running
  //    iteration: the position then comes back from a copy, and the move and
  //    score are those of the last finished iteration (the first move and
  //    -InfScore when none finished), unless the abandoned iteration has
  //    shown a fail-high line: then the move the last such line names, at
  //    the score it beat (or at its own, once its re-search has finished).
  //    With several lines, line 1 finishes the iteration: a stop inside a
  //    later line keeps line 1's move.
  Move finishedMove = bestMove;
  int finishedScore = bestScore, finishedDepth = 0;
  ShownFailHigh shown;
  const Position rootPos = pos;
  const Mailbox rootMailbox = mailbox;
  const int lines = std::clamp(request.lines, 1, count);
  MoveList lineMoves{};  // each line's first move: this iteration's below the line being searched, the last's from it
  try {
    for (int depth = 1; depth <= s.limits.maxDepth; ++depth) {
      // 7.1. Past the deadline no new iteration starts.
      if (DeadlinePassed(s)) break;

      // 7.2-7.3. Line 1 (SearchLine): the best move so far with the full
      //      window, then the other moves with a null window at bestScore.
      s.progress.depth = depth;
      shown = {};
      const RootLine root{pos, mailbox, side, lastMove, childPly, 1, rootList, count};
      bestMove = SearchLine(s, request, root, depth, bestMove, bestScore, shown);

      // 7.4. The next iteration takes the moves in this iteration's score order.
      OrderRootMoves(rootList, count);

      // 7.5. The iteration line.
      ShowIteration(s, request, pos, mailbox, side, lastMove, depth, bestScore, bestMove, 1);
      finishedMove = bestMove;
      finishedScore = bestScore;
      finishedDepth = depth;
      shown = {};

      // 7.6. Each further line at the same depth: the root moves without the
      //      earlier lines' first moves, in line 1's order, the line's own
      //      move of the last iteration first while it is among them. Its
      //      scores stay in its own list, so that line 1 never depends on them.
      lineMoves[0] = bestMove;
      for (int number = 2; number <= lines; ++number) {
        MoveList lineList = rootList;
        const int lineCount = FilterRootMoves(lineList, count, lineMoves.data(), number - 1, false);
        Move first = lineList[0];
        for (int i = 0; i < lineCount; ++i) {
          if (SameMove(lineList[i], lineMoves[number - 1])) first = lineList[i];
        }
        const RootLine line{pos, mailbox, side, lastMove, childPly, number, lineList, lineCount};
        ShownFailHigh unused;
        int lineScore = -InfScore;
        lineMoves[number - 1] = SearchLine(s, request, line, depth, first, lineScore, unused);
        ShowIteration(s, request, pos, mailbox, side, lastMove, depth, lineScore, lineMoves[number - 1], number);
      }
      if (depth == INT_MAX) break;
    }
  } catch (const SearchAbandoned&) {
    pos = rootPos;
    mailbox = rootMailbox;
    if (shown.move != NO_MOVE) {
      SearchResult result = Ended(s, shown.move, shown.score, finishedDepth);
      result.failHigh = true;
      result.lowerBound = shown.bound;
      return result;
    }
    bestMove = finishedMove;
    bestScore = finishedScore;
  }

  // 8. The result for the front end.
  return Ended(s, bestMove, bestScore, finishedDepth);
}
