// Move ordering. Captures come by victim, most valuable first, and among
// equal victims the cheaper piece after the capture first; quiet moves by
// the square value they gain for the mover (castling by that of the king and
// the rook, counted from the squares they leave); promotions as moves of the
// queen they become. The search tries the hash move before any list, the
// captures before the quiet moves.
#include "search/move_order.h"

#include "board/castling.h"
#include "board/movegen.h"
#include "eval/values.h"
#include "search/sort.h"

namespace {

// A capture outweighs its mover: sixteen times the victim's value, less the value of the piece after it.
constexpr int VICTIM_WEIGHT = 16;

// Castling: the square values of the squares the king and the rook leave,
// less those of the squares they reach.
int CastlingScore(int side, int from, int to) {
  return SquareValue(side, KING, from) - SquareValue(side, KING, to) +
         SquareValue(side, ROOK, CastlingRookFrom(from, to)) - SquareValue(side, ROOK, CastlingRookTo(from, to));
}

// OrderScore, inline in the sorts.
[[gnu::always_inline]] inline int MoveOrderScore(MoveArg moveArg, int side) {
  const Move move = moveArg;  // a local copy: see MoveArg
  const int from = MoveFrom(move), to = MoveTo(move);
  const int piece = MovePiece(move), newpiece = MoveNewpiece(move), captured = MoveCaptured(move);
  if (piece == PAWN && MoveCapsq(move) != to) return EN_PASSANT_SCORE;
  if (captured != EMPTY) return Score16(VICTIM_WEIGHT * PieceValue[captured] - PieceValue[newpiece]);
  if (IsCastling(move)) return Score16(CastlingScore(side, from, to));
  return Score16(SquareValue(side, newpiece, to) - SquareValue(side, piece, from));
}

// Descending score; equal scores keep their generation order (an insertion
// sort, stable and quick on lists this short). The scores are computed once,
// into an array sorted alongside the moves.
void SortByOrderScore(MoveList& list, int n, int side) {
  if (n < 2) return;
  int scores[MAX_MOVES];
  for (int i = 0; i < n; ++i) scores[i] = MoveOrderScore(list[i], side);
  for (int i = 1; i < n; ++i) {
    const Move m = list[i];
    const int s = scores[i];
    int j = i - 1;
    while (j >= 0 && scores[j] < s) {
      list[j + 1] = list[j];
      scores[j + 1] = scores[j];
      --j;
    }
    list[j + 1] = m;
    scores[j + 1] = s;
  }
}

}  // namespace

int OrderScore(MoveArg move, int side) { return MoveOrderScore(move, side); }

int OrderedMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove) {
  const int n = GenerateMoves(pos, mailbox, list, side, lastMove);
  SortByOrderScore(list, n, side);
  return n;
}

int OrderedCaptures(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove) {
  const int n = GenerateCaptures(pos, mailbox, list, side, lastMove);
  SortByOrderScore(list, n, side);
  return n;
}

int OrderedQuiets(Position& pos, Mailbox& mailbox, MoveList& list, int side) {
  const int n = GenerateQuiets(pos, mailbox, list, side);
  SortByOrderScore(list, n, side);
  return n;
}

int OrderedRootMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove) {
  const int n = OrderedMoves(pos, mailbox, list, side, lastMove);
  for (int i = 0; i < n; ++i) list[i] = WithScore(list[i], OrderScore(list[i], side));
  return n;
}

// An unstable sort: the order of equal scores is the one GCC's std::sort
// leaves, as every iteration has always found it, in every build (IntroSort,
// search/sort.h, is that sort on every platform).
void OrderRootMoves(MoveList& list, int count) {
  IntroSort(list.data(), list.data() + count, [](Move a, Move b) { return MoveScore(a) > MoveScore(b); });
}
