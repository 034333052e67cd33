// Move text: coordinate moves read (for the side to move of a position) and
// sent. It reads no game state.
#include "frontend/move_text.h"

#include <cstdio>

#include "board/castling.h"
#include "board/movegen.h"

namespace {

// Piece code of a promotion letter, or 0.
int PromotionPiece(char c) {
  switch (c) {
    case 'q': case 'Q': return QUEEN;
    case 'r': case 'R': return ROOK;
    case 'b': case 'B': return BISHOP;
    case 'n': case 'N': return KNIGHT;
    default: return 0;
  }
}

}  // namespace

int SquareOf(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return (file - 'a') + 8 * (rank - '1');
}

Move ParseMove(std::string_view text, const Mailbox& mailbox, int side, uint64_t rights) {
  if (text.size() < 4) return NO_MOVE;
  const int from = SquareOf(text[0], text[1]), to = SquareOf(text[2], text[3]);
  if (from < 0 || to < 0) return NO_MOVE;
  const int piece = int(mailbox[from]);
  int capsq = to;
  // A pawn stepping sideways onto an empty square takes en passant. Only a
  // step to the next rank can be one, which keeps capsq on the board.
  if (piece == PAWN && mailbox[to] == EMPTY) {
    if (side == WHITE && RankOf(from) == 4 && RankOf(to) == 5 && to - from != 8) capsq = to - 8;
    if (side == BLACK && RankOf(from) == 3 && RankOf(to) == 2 && from - to != 8) capsq = to + 8;
  }
  const int captured = int(mailbox[capsq]);
  const int promotion = text.size() >= 5 ? PromotionPiece(text[4]) : 0;
  const int newpiece = promotion ? promotion : piece;
  return PackMove(from, to, capsq, piece, newpiece, captured, rights & 15);
}

Move ParseLegalMove(std::string_view text, Position& pos, Mailbox& mailbox, int side, Move lastMove) {
  if (text.size() < 4 || text.size() > 5) return NO_MOVE;
  const Move parsed = ParseMove(text, mailbox, side, pos[CASTLE_RIGHTS]);
  if (parsed == NO_MOVE || MoveFrom(parsed) == MoveTo(parsed)) return NO_MOVE;
  const int from = MoveFrom(parsed), to = MoveTo(parsed), piece = MovePiece(parsed);
  if (piece < PAWN || piece > KING || !(pos[side] & SetMask[from])) return NO_MOVE;
  const bool promotes = piece == PAWN && (PROMOTION_RANKS & SetMask[to]);
  if (text.size() == 5 && (!promotes || PromotionPiece(text[4]) == 0)) return NO_MOVE;

  // Castling by the rules of chess, which test fewer squares than the generator does.
  if (IsCastling(parsed)) {
    const bool home = from == KingHome(side);
    return home && ChessAllowsCastling(pos, mailbox, side, CASTLINGS[side][WingOf(from, to)]) ? parsed : NO_MOVE;
  }
  // A promotion without a letter is taken as a queen promotion; under-promotions
  // are legal exactly when the queen promotion is.
  const Move asQueen = promotes ? PackMove(from, to, to, PAWN, QUEEN, MoveCaptured(parsed), pos[CASTLE_RIGHTS] & 15) : parsed;
  if (!IsLegalMove(pos, mailbox, side, lastMove, asQueen)) return NO_MOVE;
  return promotes && text.size() == 5 ? parsed : asQueen;
}

void SendMove(Move move) {
  std::printf("move %s\n", MoveText(move).c_str());
  std::fflush(stdout);
}
