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

uint64_t CastleRightsKey(int rights) {
  uint64_t key = 0;
  for (int bit = CASTLE_WK; bit <= CASTLE_BQ; bit <<= 1) {
    if (rights & bit) key ^= CastleKey(bit);
  }
  return key;
}

bool HasEnPassantTerm(const Position& pos, int side, Move lastMove) {
  if (!IsDoublePush(lastMove)) return false;
  const int d = MoveTo(lastMove);
  // Neighbours on the same rank only: masking by the rank drops the wrap to the next rank.
  const Bitboard rank = Bitboard(0xff) << (8 * RankOf(d));
  const Bitboard beside = (SetMask[d + 1 > 63 ? 64 : d + 1] | SetMask[d == 0 ? 64 : d - 1]) & rank;
  return (beside & pos[side] & pos[PAWN]) != 0;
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
