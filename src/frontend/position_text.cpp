// Position and move text: FEN set-up with validation, the board display,
// coordinate move text read and written.
#include "frontend/position_text.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/game.h"

namespace {

// FEN letters by piece code: white upper case, black lower case.
constexpr std::string_view WHITE_LETTERS = "  PNBRQK-";
constexpr std::string_view BLACK_LETTERS = "  pnbrqk-";

// Splits off the next blank-delimited word of text.
std::string_view NextWord(std::string_view& text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' || text[start] == '\n')) ++start;
  size_t end = start;
  while (end < text.size() && !(text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n')) ++end;
  std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

// Square named by a file letter and a rank digit, or -1.
int SquareOf(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return (file - 'a') + 8 * (rank - '1');
}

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
  if (!stands(WHITE, KING, 4)) rights &= ~uint64_t(CASTLE_WK | CASTLE_WQ);
  if (!stands(BLACK, KING, 60)) rights &= ~uint64_t(CASTLE_BK | CASTLE_BQ);
  if (!stands(WHITE, ROOK, 7)) rights &= ~uint64_t(CASTLE_WK);
  if (!stands(WHITE, ROOK, 0)) rights &= ~uint64_t(CASTLE_WQ);
  if (!stands(BLACK, ROOK, 63)) rights &= ~uint64_t(CASTLE_BK);
  if (!stands(BLACK, ROOK, 56)) rights &= ~uint64_t(CASTLE_BQ);
  return rights;
}

// A position the engine can play: one king a side, no pawn on the first or
// last rank, at most 8 pawns and 16 pieces a side, the side not to move not in check.
bool PlayablePosition(const Position& pos, int side) {
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    if (PopCount(pos[colour] & pos[KING]) != 1) return false;
    if (PopCount(pos[colour] & pos[PAWN]) > 8 || PopCount(pos[colour]) > 16) return false;
  }
  if (pos[PAWN] & 0xff000000000000ffULL) return false;
  return !InCheck(pos, !side);
}

// True when castling `move` is allowed by the rules of chess: right, king and
// own rook at home, the squares between empty, the king not in check and not
// crossing or landing on an attacked square.
bool CastlingAllowed(Position& pos, const Mailbox& mailbox, int side, Move move) {
  const int home = side == WHITE ? 4 : 60;
  const int from = MoveFrom(move), to = MoveTo(move);
  if (from != home) return false;
  const bool kingSide = to == home + 2;
  const int right = side == WHITE ? (kingSide ? CASTLE_WK : CASTLE_WQ) : (kingSide ? CASTLE_BK : CASTLE_BQ);
  const int corner = kingSide ? home + 3 : home - 4;
  if (!(pos[CASTLE_RIGHTS] & uint64_t(right))) return false;
  if (!(pos[side] & pos[ROOK] & SetMask[corner]) || !(pos[side] & pos[KING] & SetMask[home])) return false;
  const int step = kingSide ? 1 : -1;
  for (int sq = home + step; sq != corner; sq += step) {
    if (mailbox[sq] != EMPTY) return false;
  }
  if (InCheck(pos, side)) return false;
  return !IsSquareAttacked(pos, !side, home + step) && !IsSquareAttacked(pos, !side, home + 2 * step);
}

}  // namespace

bool SetUpPosition(std::string_view line) {
  std::string_view rest = line;
  NextWord(rest);  // "setboard"
  const std::string_view placement = NextWord(rest);
  const std::string_view sideField = NextWord(rest);
  const std::string_view castleField = NextWord(rest);
  const std::string_view epField = NextWord(rest);
  // The half-move clock and the move number are not used.

  Position pos{};
  Mailbox mailbox;
  mailbox.fill(EMPTY);
  if (!ReadPlacement(placement, pos, mailbox)) return false;

  int side = SideToMove;  // a missing side field leaves the side unchanged
  if (!sideField.empty()) {
    if (sideField == "w" || sideField == "W") side = WHITE;
    else if (sideField == "b" || sideField == "B") side = BLACK;
    else return false;
  }
  uint64_t rights = 0;
  if (!ReadCastling(castleField, rights)) return false;
  pos[CASTLE_RIGHTS] = PlausibleRights(pos, mailbox, rights);

  int epSquare = -1;
  if (!epField.empty() && epField != "-") {
    if (epField.size() != 2) return false;
    epSquare = SquareOf(epField[0], epField[1]);
    if (epSquare < 0) return false;
    // Only a square behind a pawn that just made a double step counts.
    if (RankOf(epSquare) != (side == BLACK ? 2 : 5)) epSquare = -1;
  }
  if (!PlayablePosition(pos, side)) return false;

  // When the field names a capture that is possible (the pushed pawn in front
  // of the square, the square and the one it was crossed from empty), the game
  // goes on as after that double step: it is the last move, so the generator,
  // typed moves, the key and the book all see the en-passant capture. The key
  // then holds the file only when a pawn of the side to move stands beside the
  // pushed pawn, as in the Polyglot key.
  Move lastMove = NO_MOVE;
  if (epSquare >= 0) {
    const int pushed = side == WHITE ? epSquare - 8 : epSquare + 8;
    const int origin = side == WHITE ? epSquare + 8 : epSquare - 8;
    if ((pos[!side] & pos[PAWN] & SetMask[pushed]) && mailbox[epSquare] == EMPTY && mailbox[origin] == EMPTY) {
      lastMove = PackMove(origin, pushed, pushed, PAWN, PAWN, EMPTY, pos[CASTLE_RIGHTS]);
    }
  }
  const HashKey key = HashKeyOf(pos, side, lastMove);
  pos[HASH_KEY] = key;

  GamePosition = pos;
  GameMailbox = mailbox;
  SideToMove = side;
  LastMove = lastMove;
  KeyHistory[GamePly] = key;
  return true;
}

bool SetBoard(std::string_view line) {
  if (!SetUpPosition(line)) return false;
  PrintBoard(GamePosition, GameMailbox);
  return true;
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

Move ParseMove(std::string_view text, const Mailbox& mailbox, int side) {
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
  return PackMove(from, to, capsq, piece, newpiece, captured, GamePosition[CASTLE_RIGHTS] & 15);
}

Move ParseLegalMove(std::string_view text, Position& pos, Mailbox& mailbox, int side, Move lastMove) {
  if (text.size() < 4 || text.size() > 5) return NO_MOVE;
  const Move parsed = ParseMove(text, mailbox, side);
  if (parsed == NO_MOVE || MoveFrom(parsed) == MoveTo(parsed)) return NO_MOVE;
  const int from = MoveFrom(parsed), to = MoveTo(parsed), piece = MovePiece(parsed);
  if (piece < PAWN || piece > KING || !(pos[side] & SetMask[from])) return NO_MOVE;
  const bool promotes = piece == PAWN && (RankOf(to) == 0 || RankOf(to) == 7);
  if (text.size() == 5 && (!promotes || PromotionPiece(text[4]) == 0)) return NO_MOVE;

  // Castling by the rules of chess, which test fewer squares than the generator does.
  if (piece == KING && (to == from + 2 || to == from - 2)) {
    return CastlingAllowed(pos, mailbox, side, parsed) ? parsed : NO_MOVE;
  }
  // A promotion without a letter is taken as a queen promotion; under-promotions
  // are legal exactly when the queen promotion is.
  const Move asQueen = promotes ? PackMove(from, to, to, PAWN, QUEEN, MoveCaptured(parsed), pos[CASTLE_RIGHTS] & 15) : parsed;
  if (!IsLegalMove(pos, mailbox, side, lastMove, asQueen)) return NO_MOVE;
  return promotes && text.size() == 5 ? parsed : asQueen;
}

std::string MoveText(Move move) {
  std::string text;
  text += char('a' + FileOf(MoveFrom(move)));
  text += char('1' + RankOf(MoveFrom(move)));
  text += char('a' + FileOf(MoveTo(move)));
  text += char('1' + RankOf(MoveTo(move)));
  if (MovePiece(move) == PAWN && (RankOf(MoveTo(move)) == 0 || RankOf(MoveTo(move)) == 7)) {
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

void SendMove(Move move) {
  std::printf("move %s\n", MoveText(move).c_str());
  std::fflush(stdout);
}

void PrintMove(Move move) {
  std::printf("%s\n", MoveText(move).c_str());
  std::fflush(stdout);
}
