// Castling: the squares of the four castlings, and the rules of when one may
// be played.
#pragma once

#include <array>

#include "board/attacks.h"
#include "board/types.h"

// One castling: the right it needs, the king's home and target squares, the
// rook's corner and target squares.
struct Castling {
  int right;
  int kingFrom, kingTo, rookFrom, rookTo;
};

enum Wing : int { KING_SIDE = 0, QUEEN_SIDE = 1 };

// CASTLINGS[side][wing].
constexpr std::array<std::array<Castling, 2>, 2> CASTLINGS = {{
    {{{CASTLE_WK, E1, G1, H1, F1}, {CASTLE_WQ, E1, C1, A1, D1}}},
    {{{CASTLE_BK, E8, G8, H8, F8}, {CASTLE_BQ, E8, C8, A8, D8}}},
}};

// The rook's corner and target squares of a castling king move from `from` to `to`.
constexpr int CastlingRookFrom(int from, int to) { return to > from ? from + 3 : from - 4; }
constexpr int CastlingRookTo(int from, int to) { return to > from ? to - 1 : to + 1; }
static_assert([] {
  for (const auto& wings : CASTLINGS)
    for (const Castling& c : wings)
      if (CastlingRookFrom(c.kingFrom, c.kingTo) != c.rookFrom || CastlingRookTo(c.kingFrom, c.kingTo) != c.rookTo)
        return false;
  return true;
}(), "the rook squares of a king move are those of its castling");

// The king's home square of a side.
constexpr int KingHome(int side) { return CASTLINGS[side][KING_SIDE].kingFrom; }
// The wing of a castling king move from `from` to `to`.
constexpr int WingOf(int from, int to) { return to > from ? KING_SIDE : QUEEN_SIDE; }

// The generator's rule, for a king at home and not in check: the right, the
// squares between king and rook empty, the rook in its corner, and no square
// from the king's neighbour to the corner attacked. It is stricter than chess
// (the corner and, on the queen side, b1 or b8 must not be attacked either)
// because the engine's search has always castled by it, and its moves and
// node counts rest on that.
inline bool GeneratorAllowsCastling(const Position& pos, const Mailbox& mailbox, int side, const Castling& c) {
  if (!(pos[CASTLE_RIGHTS] & uint64_t(c.right))) return false;
  const int step = c.kingTo > c.kingFrom ? 1 : -1;
  for (int sq = c.kingFrom + step; sq != c.rookFrom; sq += step) {
    if (mailbox[sq] != EMPTY) return false;
  }
  if (mailbox[c.rookFrom] != ROOK) return false;
  for (int sq = c.kingFrom + step;; sq += step) {
    if (IsSquareAttacked(pos, !side, sq)) return false;
    if (sq == c.rookFrom) return true;
  }
}

// The rule for typed moves is the rule of chess, so that every castling an
// opponent may play is accepted: the right, the king and the own rook at home,
// the squares between them empty, the king not in check and neither crossing
// nor landing on an attacked square.
inline bool ChessAllowsCastling(const Position& pos, const Mailbox& mailbox, int side, const Castling& c) {
  if (!(pos[CASTLE_RIGHTS] & uint64_t(c.right))) return false;
  if (!(pos[side] & pos[ROOK] & SetMask[c.rookFrom]) || !(pos[side] & pos[KING] & SetMask[c.kingFrom])) return false;
  const int step = c.kingTo > c.kingFrom ? 1 : -1;
  for (int sq = c.kingFrom + step; sq != c.rookFrom; sq += step) {
    if (mailbox[sq] != EMPTY) return false;
  }
  if (InCheck(pos, side)) return false;
  return !IsSquareAttacked(pos, !side, c.rookTo) && !IsSquareAttacked(pos, !side, c.kingTo);
}
