// The Polyglot key of a position: the XOR of Random64 entries chosen by the
// pieces, castle rights, en-passant possibility and side to move.
#pragma once

#include "board/types.h"

constexpr int RANDOM64_SIZE = 781;
extern const std::array<uint64_t, RANDOM64_SIZE> Random64;

// Polyglot piece kind: 2 * (code - 2), plus 1 for white.
constexpr int PieceKind(int colour, int code) { return 2 * (code - 2) + (colour == WHITE ? 1 : 0); }
inline uint64_t PieceKey(int kind, int sq) { return Random64[64 * kind + sq]; }
// Key of one castle-right bit (CASTLE_WK, CASTLE_WQ, CASTLE_BK or CASTLE_BQ):
// entries 768 to 771 in the order of the bits.
inline uint64_t CastleKey(int rightBit) { return Random64[768 + __builtin_ctz(unsigned(rightBit))]; }
// XOR of the keys of every right set in rights (0 to 15).
inline uint64_t CastleRightsKey(int rights) {
  if (rights == 0) return 0;
  return ((rights & CASTLE_WK) ? CastleKey(CASTLE_WK) : 0) ^ ((rights & CASTLE_WQ) ? CastleKey(CASTLE_WQ) : 0) ^
         ((rights & CASTLE_BK) ? CastleKey(CASTLE_BK) : 0) ^ ((rights & CASTLE_BQ) ? CastleKey(CASTLE_BQ) : 0);
}
inline uint64_t EnPassantKey(int file) { return Random64[772 + file]; }
inline uint64_t TurnKey() { return Random64[780]; }

// True when lastMove is a double push and a pawn of `side` stands beside the
// pushed pawn on the same rank: the position then carries the en-passant term.
inline bool HasEnPassantTerm(const Position& pos, int side, Move lastMove) {
  if (!IsDoublePush(lastMove)) return false;
  return (BesideMask[MoveTo(lastMove)] & pos[side] & pos[PAWN]) != 0;
}

// The key of pos with `side` to move, computed from scratch.
HashKey HashKeyOf(const Position& pos, int side, Move lastMove);
