// Coordinate notation of a move.
#include "board/notation.h"

// Works from the packed fields alone, without a position: squares 12 and 28 give e2e4.
std::string MoveText(Move move) {
  std::string text;
  text += char('a' + FileOf(MoveFrom(move)));
  text += char('1' + RankOf(MoveFrom(move)));
  text += char('a' + FileOf(MoveTo(move)));
  text += char('1' + RankOf(MoveTo(move)));
  // Newpiece can also hold the mover's own code, so without the pawn test a queen's d1d8 would
  // gain a q.
  if (MovePiece(move) == PAWN && (PROMOTION_RANKS & SetMask[MoveTo(move)])) {
    switch (MoveNewpiece(move)) {
      case QUEEN: text += 'q'; break;
      case ROOK: text += 'r'; break;
      case BISHOP: text += 'b'; break;
      case KNIGHT: text += 'n'; break;
      default: break;
    }
  }
  return text;
}
