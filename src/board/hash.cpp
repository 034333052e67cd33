// The Polyglot key of a position, computed from scratch.
#include "board/hash.h"

#include "board/attacks.h"

uint64_t CastleKey(int rightBit) {
  switch (rightBit) {
    case CASTLE_WK: return Random64[768];
    case CASTLE_WQ: return Random64[769];
    case CASTLE_BK: return Random64[770];
    case CASTLE_BQ: return Random64[771];
    default: return 0;
  }
}

HashKey HashKeyOf(const Position& pos, int side, Move lastMove) {
  HashKey key = 0;
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    for (int code = PAWN; code <= KING; ++code) {
      for (Bitboard b = pos[colour] & pos[code]; b; b &= b - 1) key ^= PieceKey(PieceKind(colour, code), BitScan(b));
    }
  }
  key ^= CastleRightsKey(int(pos[CASTLE_RIGHTS] & 15));
  if (HasEnPassantTerm(pos, side, lastMove)) key ^= EnPassantKey(FileOf(MoveTo(lastMove)));
  if (side == WHITE) key ^= TurnKey();
  return key;
}
