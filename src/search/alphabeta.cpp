// The full-width search: negamax alpha-beta with repetition detection, check
// extension, the transposition table, a verified null move, internal
// iterative deepening and principal-variation windows.
#include <algorithm>
#include <climits>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/move_order.h"
#include "search/move_picker.h"
#include "search/nodes.h"
#include "search/tt.h"

namespace {

// One node of the full-width search as its moves see it, built once when
// the moves begin: what the node is, then its window, which the moves narrow.
struct Node {
  SearchState& s;
  Position& pos;
  Mailbox& mailbox;
  int side;
  int depth;
  int ply;
  Move lastMove;
  HashKey key;
  bool countNodes;
  bool allowNull;
  // The window: alpha and beta, the best move so far (the hash move until a
  // move raises alpha), whether the next move gets the full window, and
  // whether alpha has been raised.
  int alpha;
  int beta;
  Move best;
  bool fullWindow;
  bool alphaRaised;
};

// The child's score, seen from this node. A child that will probe the table
// (one with depth left) has its slots fetched into the cache first, so that
// the load runs while the child looks for repetitions and checks.
inline int ChildScore(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg move,
                      int alpha, int beta, bool countNodes, bool allowNull) {
  if (depth >= 1) TTPrefetch(pos[HASH_KEY]);
  return ParentScore(AlphaBeta(s, pos, mailbox, side, depth, ply, move, alpha, beta, countNodes, allowNull));
}

// The score of the node's child after move, one ply deeper, in the window (alpha, beta).
inline int ChildScore(const Node& n, MoveArg move, int alpha, int beta) {
  return ChildScore(n.s, n.pos, n.mailbox, !n.side, n.depth - 1, n.ply + 1, move, alpha, beta, n.countNodes,
                    n.allowNull);
}

// Searches one move of the node. Returns true on a beta cut-off, with the
// cutting score in `cutScore` (the lower bound is already stored).
[[gnu::always_inline]] inline bool SearchMove(Node& n, MoveArg move, bool mateAdjust, int& cutScore) {
  // 1. Play it, with the key update.
  const EvalSums sums = SearchMake(n.s, n.pos, n.mailbox, move, n.side, n.lastMove);

  // 2. Full window until alpha has been raised; after that a null window
  //    first, re-searched with the full window when it beats alpha.
  int score;
  if (n.fullWindow) {
    score = ChildScore(n, move, -n.beta, -n.alpha);
  } else {
    score = ChildScore(n, move, -n.alpha - 1, -n.alpha);
    if (score > n.alpha) {
      n.fullWindow = true;
      score = ChildScore(n, move, -n.beta, -n.alpha);
    }
  }

  // 3. Take it back; the key comes back from the saved copy.
  SearchUnmake(n.s, n.pos, n.mailbox, move, n.side, n.key, sums);

  // 4. One point off a mate score per ply, so the shorter mate scores higher
  //    (not for the hash move, whose score is taken as it comes).
  if (mateAdjust && score < -MateThreshold) score += 1;

  // 5. Cut-off: the score is a lower bound for this node.
  if (score >= n.beta) {
    TTStore(n.key, move, score, TT_LOWER, n.depth);
    cutScore = score;
    return true;
  }

  // 6. A new best move raises alpha and switches to null windows.
  if (score > n.alpha) {
    n.alpha = score;
    n.best = move;
    n.fullWindow = false;
    n.alphaRaised = true;
  }
  return false;
}

}  // namespace

// Score of the node from the side to move's view, fail-soft on the high side
// and fail-hard on the low side. Leaves pos and mailbox as it found them.
int AlphaBeta(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg lastMove,
              int alpha, int beta, bool countNodes, bool allowNull) {
  alpha = Score16(alpha);
  beta = Score16(beta);
  HearIfDue(s);

  // 0. A line that would run past the key history is scored by the capture
  //    search instead (never reached in play: the game keeps far below it).
  if (ply < 0 || ply >= KEY_HISTORY_SIZE) return Quiesce(s, pos, mailbox, side, lastMove, alpha, beta, countNodes);

  // 1. Record the node's key for the repetition test of the nodes below.
  const HashKey key = pos[HASH_KEY];
  s.keys[ply] = key;

  // 2. Repetition: the third occurrence with the same side to move is a draw
  //    (the node's own slot, just written, is the first). No position from
  //    before the game's last irreversible move can come back.
  int occurrences = 1;
  for (int i = ply - 2; i >= s.repetitionFloor; i -= 2) {
    if (s.keys[i] == key && ++occurrences == 3) return 0;
  }

  // 3. Check extension: a side in check is searched one ply deeper.
  const bool inCheck = InCheck(pos, side);
  if (inCheck && depth < INT_MAX) ++depth;

  // 4. Horizon: the capture search takes over.
  if (depth < 1) return QuiesceChecked(s, pos, mailbox, side, lastMove, alpha, beta, countNodes, inCheck);

  // 5. Count the node; in a game the clock may stop the search here.
  if (countNodes) ++NodeCount;
  PollStop(s);

  // 6. Table: a deeper result may raise alpha or cut; any result gives its move.
  const bool nullWindow = beta - alpha <= 1;
  Move hashMove = NO_MOVE;
  if (const auto entry = TTProbe(key); entry && (entry->bound == TT_EXACT || entry->bound == TT_LOWER)) {
    if (entry->depth > TTDepth(depth)) {
      if (entry->score >= alpha) alpha = entry->score;
      if (alpha >= beta) return entry->score;
    }
    hashMove = entry->move;
  }

  // 7. Verified null move: outside the principal variation, not in check, with
  //    material on both sides and no mate in view, pass the move; a fail-high
  //    is trusted only when a reduced search without null moves confirms it.
  if (lastMove != NO_MOVE && allowNull && nullWindow && depth >= 3 && !inCheck && PopCount(pos[WHITE]) > 2 &&
      PopCount(pos[BLACK]) > 2 && beta < MateThreshold && !InCheck(pos, !side)) {
    const int reduction = depth <= 6 ? 3 : 4;
    pos[HASH_KEY] ^= TurnKey();
    const int score = ChildScore(s, pos, mailbox, !side, std::max(1, depth - reduction - 1), ply + 1, NO_MOVE,
                                 -beta, -beta + 1, countNodes, true);
    pos[HASH_KEY] ^= TurnKey();
    if (score >= beta && score < MateThreshold) {
      const int v = Score16(AlphaBeta(s, pos, mailbox, side, std::max(1, depth - 6), ply, lastMove, alpha, beta,
                                      countNodes, false));
      if (v >= beta && v < MateThreshold) return v;
    }
  }

  // 8. A table move is used only when it is a legal move here (a key collision
  //    could bring any move); then, lacking one, a reduced search picks it.
  if (hashMove != NO_MOVE) hashMove = LegalTableMove(pos, mailbox, side, lastMove, hashMove);
  if (hashMove == NO_MOVE && depth >= 4) hashMove = IidSearch(s, pos, mailbox, side, depth - 3, ply, lastMove, alpha, beta);

  // 9. The moves in the picker's stages (search/move_picker.h): the hash
  //    move, the captures, and only when no capture cut off the quiet moves.
  //    The lists pass over the node's best move so far.
  Node n{s, pos, mailbox, side, depth, ply, lastMove, key, countNodes, allowNull, alpha, beta, hashMove, true, false};
  MovePicker picker;
  StartPicker(picker, hashMove);

  // 10. Each move searched in turn, the first with the full window; a cut-off ends the node.
  int cutScore = 0;
  for (Move move; (move = NextMove(picker, pos, mailbox, side, lastMove, n.best)) != NO_MOVE;) {
    if (SearchMove(n, move, picker.stage != PickStage::HASH_MOVE, cutScore)) return cutScore;
  }

  // 11. No legal move: checkmate or stalemate.
  if (NoLegalMove(picker)) return inCheck ? -MateScore : 0;

  // 12. A raised alpha is an exact score with its best move.
  if (n.alphaRaised) TTStore(key, n.best, n.alpha, TT_EXACT, depth);
  return n.alpha;
}

// A plain alpha-beta pass over the node's moves at reduced depth, used only to
// choose the move to search first. Counts nothing and stores nothing itself.
Move IidSearch(SearchState& s, Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg lastMove,
               int alpha, int beta) {
  alpha = Score16(alpha);
  beta = Score16(beta);

  // 1. All legal moves; none means nothing to choose.
  MoveList list;
  const int count = OrderedMoves(pos, mailbox, list, side, lastMove);
  if (count == 0) return NO_MOVE;

  // 2. Full-window search of each move, uncounted; the first cut-off wins.
  const HashKey key = pos[HASH_KEY];
  Move best = NO_MOVE;
  for (int i = 0; i < count; ++i) {
    const Move move = list[i];
    const EvalSums sums = SearchMake(s, pos, mailbox, move, side, lastMove);
    int score = ChildScore(s, pos, mailbox, !side, depth - 1, ply + 1, move, -beta, -alpha, false, true);
    SearchUnmake(s, pos, mailbox, move, side, key, sums);
    if (score < -MateThreshold) score += 1;
    if (score >= beta) return move;
    if (score > alpha) {
      best = move;
      alpha = score;
    }
  }

  // 3. The move that raised alpha last, or none.
  return best;
}
