// The Polyglot key of a position, computed from scratch.
#include "board/hash.h"

#include "board/attacks.h"

// XORs independent terms, so their order is irrelevant and MakeMove can keep the same key by
// toggling only the terms a move changes.
HashKey HashKeyOf(const Position& pos, int side, Move lastMove) {
  HashKey key = 0;
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    for (int code = PAWN; code <= KING; ++code) {
      for (Bitboard b = pos[colour] & pos[code]; b; b &= b - 1) key ^= PieceKey(PieceKind(colour, code), BitScan(b));
    }
  }
  key ^= CastleRightsKey(int(pos[CASTLE_RIGHTS] & 15));
  if (HasEnPassantTerm(pos, side, lastMove)) key ^= EnPassantKey(FileOf(MoveTo(lastMove)));
  // Present only with White to move, so MakeMove flips it every move.
  if (side == WHITE) key ^= TurnKey();
  return key;
}
