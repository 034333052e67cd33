// Static evaluation (White's point of view) and the mate test.
#pragma once

#include "board/castling.h"
#include "board/types.h"
#include "eval/values.h"

// The score of a checkmated side, in centipawns from the side to move's point of view.
constexpr int MateScore = 30000;

// What the evaluation sums over the pieces, kept up to date move by move by
// the search instead of summed at every node: the SquareValue total (White's
// minus Black's) and the number of pieces of each code of each side.
struct EvalSums {
  int squares;
  std::array<std::array<int8_t, 8>, 2> count;
};
static_assert(sizeof(EvalSums) == 20, "the sums are copied at every move of the search");

// The sums of a position, from scratch.
EvalSums EvalSumsOf(const Position& pos);

// The sums after `side` plays move (from the sums before it).
inline void EvalSumsMake(EvalSums& sums, Move move, int side) {
  const int from = MoveFrom(move), to = MoveTo(move);
  const int piece = MovePiece(move), newpiece = MoveNewpiece(move), captured = MoveCaptured(move);
  const auto& own = SquareValueTable[side];
  int gain = own[newpiece][to] - own[piece][from];
  if (captured != EMPTY) {
    gain += SquareValueTable[!side][captured][MoveCapsq(move)];
    --sums.count[!side][captured];
  }
  if (newpiece != piece) {
    --sums.count[side][piece];
    ++sums.count[side][newpiece];
  }
  if (IsCastling(move)) gain += own[ROOK][CastlingRookTo(from, to)] - own[ROOK][CastlingRookFrom(from, to)];
  sums.squares += side == WHITE ? gain : -gain;
}

// Score from White's point of view. With mateTest set, a side to move that has
// no legal move gets the mate score (-MateScore for White, +MateScore for Black).
int Evaluate(Position& pos, Mailbox& mailbox, int side, bool mateTest);
// The same score, with the piece sums taken from `sums` (those of pos).
int EvaluateWithSums(Position& pos, Mailbox& mailbox, int side, bool mateTest, const EvalSums& sums);
