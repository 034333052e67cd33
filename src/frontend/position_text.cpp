// Position text: the FEN reader with its validation, and the board display.
#include "frontend/position_text.h"

#include <algorithm>
#include <cstdio>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/hash.h"
#include "frontend/move_text.h"
#include "frontend/scan.h"

namespace {

// FEN letters by piece code: white upper case, black lower case.
constexpr std::string_view WHITE_LETTERS = "  PNBRQK-";
constexpr std::string_view BLACK_LETTERS = "  pnbrqk-";

// Reads the placement field into pos and mailbox; false unless it describes
// exactly eight ranks of eight squares with known letters.
bool ReadPlacement(std::string_view text, Position& pos, Mailbox& mailbox) {
  int rankBase = 56, file = 0;
  for (char c : text) {
    if (c == '/') {
      if (file != 8 || rankBase == 0) return false;
      rankBase -= 8;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return false;
    } else {
      const size_t w = WHITE_LETTERS.find(c, 2), b = BLACK_LETTERS.find(c, 2);
      const int code = w != std::string_view::npos && w <= KING ? int(w) : b != std::string_view::npos && b <= KING ? int(b) : 0;
      if (code == 0 || file > 7) return false;
      const int sq = rankBase + file;
      const int colour = w != std::string_view::npos && w <= KING ? WHITE : BLACK;
      pos[colour] |= SetMask[sq];
      pos[code] |= SetMask[sq];
      mailbox[sq] = uint64_t(code);
      ++file;
    }
  }
  return rankBase == 0 && file == 8;
}

// Castle rights named by the letters of the field, wherever they stand
// ("KQkq", "Kq", "K-kq", "-"); false for any other character.
bool ReadCastling(std::string_view field, uint64_t& rights) {
  rights = 0;
  if (field.size() > 4) return false;
  for (char c : field) {
    switch (c) {
      case 'K': rights |= CASTLE_WK; break;
      case 'Q': rights |= CASTLE_WQ; break;
      case 'k': rights |= CASTLE_BK; break;
      case 'q': rights |= CASTLE_BQ; break;
      case '-': break;
      default: return false;
    }
  }
  return true;
}

// Drops rights whose king or rook is not on its home square.
uint64_t PlausibleRights(const Position& pos, const Mailbox& mailbox, uint64_t rights) {
  auto stands = [&](int colour, int code, int sq) { return (pos[colour] & SetMask[sq]) && int(mailbox[sq]) == code; };
  for (int side = WHITE; side <= BLACK; ++side) {
    for (const Castling& c : CASTLINGS[side]) {
      if (!stands(side, KING, c.kingFrom) || !stands(side, ROOK, c.rookFrom)) rights &= ~uint64_t(c.right);
    }
  }
  return rights;
}

// A position the engine can play: one king a side, no pawn on the first or
// last rank, at most 8 pawns and 16 pieces a side, the side not to move not in check.
bool PlayablePosition(const Position& pos, int side) {
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    if (PopCount(pos[colour] & pos[KING]) != 1) return false;
    if (PopCount(pos[colour] & pos[PAWN]) > 8 || PopCount(pos[colour]) > 16) return false;
  }
  if (pos[PAWN] & PROMOTION_RANKS) return false;
  return !InCheck(pos, !side);
}

}  // namespace

FenRefusal ReadFen(std::string_view fen, int defaultSide, FenPosition& out) {
  std::string_view rest = fen;
  const std::string_view placement = TakeWord(rest, FEN_BLANKS);
  const std::string_view sideField = TakeWord(rest, FEN_BLANKS);
  const std::string_view castleField = TakeWord(rest, FEN_BLANKS);
  const std::string_view epField = TakeWord(rest, FEN_BLANKS);
  std::string_view clockField = TakeWord(rest, FEN_BLANKS);
  // The move number is not used.

  FenPosition read;
  read.mailbox.fill(EMPTY);
  Position& pos = read.pos;
  if (!ReadPlacement(placement, pos, read.mailbox)) return FEN_BAD_PLACEMENT;

  int side = defaultSide;
  if (!sideField.empty()) {
    if (sideField == "w" || sideField == "W") side = WHITE;
    else if (sideField == "b" || sideField == "B") side = BLACK;
    else return FEN_BAD_SIDE;
  }
  read.side = side;
  uint64_t rights = 0;
  if (!ReadCastling(castleField, rights)) return FEN_BAD_CASTLING;
  pos[CASTLE_RIGHTS] = PlausibleRights(pos, read.mailbox, rights);

  // When the field names a capture that is possible (a square on the rank
  // that a double step of the side not to move passes over, the pushed pawn
  // in front of it, the square and the one it was crossed from empty), the
  // game goes on as after that double step: it is the last move, so the
  // generator, typed moves, the key and the book all see the en-passant
  // capture. The key then holds the file only when a pawn of the side to move
  // stands beside the pushed pawn, as in the Polyglot key.
  if (!epField.empty() && epField != "-") {
    if (epField.size() != 2) return FEN_BAD_EN_PASSANT;
    const int epSquare = SquareOf(epField[0], epField[1]);
    if (epSquare < 0) return FEN_BAD_EN_PASSANT;
    const int pushed = side == WHITE ? epSquare - 8 : epSquare + 8;
    const int origin = side == WHITE ? epSquare + 8 : epSquare - 8;
    if (RankOf(epSquare) == (side == BLACK ? 2 : 5) && (pos[!side] & pos[PAWN] & SetMask[pushed]) &&
        read.mailbox[epSquare] == EMPTY && read.mailbox[origin] == EMPTY) {
      read.lastMove = PackMove(origin, pushed, pushed, PAWN, PAWN, EMPTY, pos[CASTLE_RIGHTS]);
    }
  }

  // The half-move clock: a whole number of its own from 0 to the limit, or 0.
  int halfMoves = 0;
  if (TakeInt(clockField, false, halfMoves) && clockField.empty()) {
    read.halfMoves = std::clamp(halfMoves, 0, HALF_MOVE_CLOCK_LIMIT);
  }

  pos[HASH_KEY] = HashKeyOf(pos, side, read.lastMove);
  out = read;
  return PlayablePosition(pos, side) ? FEN_READ : FEN_UNPLAYABLE;
}

const char* FenRefusalText(FenRefusal refusal) {
  switch (refusal) {
    case FEN_READ: return "";
    case FEN_BAD_PLACEMENT: return "the placement is not eight ranks of eight squares with known letters";
    case FEN_BAD_SIDE: return "the side to move is not w, W, b or B";
    case FEN_BAD_CASTLING: return "the castling field is more than four characters, or one not in KQkq-";
    case FEN_BAD_EN_PASSANT: return "the en-passant field is neither - nor a square";
    case FEN_UNPLAYABLE:
      return "kings, pawns or piece counts the engine cannot play, or the side not to move is in check";
  }
  return "";
}

void PrintBoard(const Position& pos, const Mailbox& mailbox) {
  char text[16 * 9 + 1];
  int n = std::snprintf(text, sizeof text, "###ABCDEFGH###\n");
  for (int rank = 7; rank >= 0; --rank) {
    char row[12] = {'#', char('1' + rank), ' '};
    for (int file = 0; file < 8; ++file) {
      const int sq = 8 * rank + file;
      const size_t code = mailbox[sq] <= EMPTY ? size_t(mailbox[sq]) : size_t(EMPTY);
      row[3 + file] = (pos[WHITE] & SetMask[sq]) ? WHITE_LETTERS[code] : (pos[BLACK] & SetMask[sq]) ? BLACK_LETTERS[code] : '-';
    }
    row[11] = '\n';
    for (char c : row) text[n++] = c;
  }
  std::fwrite(text, 1, size_t(n), stdout);
  std::fflush(stdout);
}


