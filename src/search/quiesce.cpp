// Quiescence search: captures only, with a stand-pat score, so that no leaf
// of the alpha-beta search is scored in the middle of an exchange.
#include "board/attacks.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "search/move_picker.h"
#include "search/nodes.h"

namespace {

// Evaluate's score in 16 bits, turned to the side to move (-30000 when the
// mate test finds no legal move).
inline int StaticScore(const SearchState& s, Position& pos, Mailbox& mailbox, int side, bool mateTest) {
  const int e = Score16(EvaluateWithSums(pos, mailbox, side, mateTest, s.sums));
  return side == BLACK ? Score16(-e) : e;
}

// A capture of the capture search played and taken back on the board and
// the sums alone. The key is left as it is: nothing below a capture-search
// node probes the table or looks for repetitions, so the key stays that of
// the node the capture search began at, and is still that when it returns.
[[gnu::always_inline]] inline EvalSums CaptureMake(SearchState& s, Position& pos, Mailbox& mailbox, MoveArg move,
                                                   int side) {
  const EvalSums before = s.sums;
  MakeMove(pos, mailbox, move, side, WITHOUT_KEY, NO_MOVE);
  EvalSumsMake(s.sums, move, side);
  return before;
}
[[gnu::always_inline]] inline void CaptureUnmake(SearchState& s, Position& pos, Mailbox& mailbox, MoveArg move,
                                                 int side, const EvalSums& before) {
  UnmakeMove(pos, mailbox, move, side, WITHOUT_KEY, 0);
  s.sums = before;
}

}  // namespace

// The capture search of a node, asking first whether its side is in check.
int Quiesce(SearchState& s, Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, int alpha, int beta,
            bool countNodes) {
  return QuiesceChecked(s, pos, mailbox, side, lastMove, alpha, beta, countNodes, InCheck(pos, side));
}

// Negamax over legal captures; fail-hard on the stand pat and on the low
// side, fail-soft on a capture's cut-off. Scores are 16-bit, side to move's view.
int QuiesceChecked(SearchState& s, Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, int alpha, int beta,
                   bool countNodes, bool inCheck) {
  alpha = Score16(alpha);
  beta = Score16(beta);

  // 1. Count the node; in a game the clock may stop the search here. The key
  //    stays the one of the node the capture search began at (CaptureMake).
  if (countNodes) ++NodeCount;
  PollStopInCaptures(s);

  // 2. In check there is no stand pat, and the static score is needed only
  //    when no capture exists: the captures come first, and the (costly)
  //    mate test of the evaluation runs only when there are none.
  MovePicker picker;
  if (inCheck) {
    if (StartCaptures(picker, pos, mailbox, side, lastMove) == 0) return StaticScore(s, pos, mailbox, side, true);
  } else {
    // 3. Static score in 16 bits, turned to the side to move.
    const int e = StaticScore(s, pos, mailbox, side, false);

    // 4. Stand pat: the side to move may decline every capture.
    if (e >= beta) return beta;
    if (e >= alpha) alpha = e;

    // 5. No capture: the static score, whatever the window.
    if (StartCaptures(picker, pos, mailbox, side, lastMove) == 0) return e;
  }

  // 6. Captures in the picker's order (best victim first).
  for (Move capture; (capture = NextCapture(picker)) != NO_MOVE;) {
    const EvalSums sums = CaptureMake(s, pos, mailbox, capture, side);
    const int score = ParentScore(Quiesce(s, pos, mailbox, !side, capture, -beta, -alpha, countNodes));
    CaptureUnmake(s, pos, mailbox, capture, side, sums);
    if (score >= beta) return Score16(score);
    if (score > alpha) alpha = score;
  }

  // 7. The best score found, or alpha as raised by the stand pat.
  return alpha;
}
