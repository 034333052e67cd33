// Test helper: a Position and Mailbox built from a FEN's placement, side and
// castling fields, independent of the front end's set-up (and silent).
#pragma once

#include <string>
#include <string_view>

#include "board/types.h"

namespace boardsetup {

struct TestBoard {
  Position pos{};
  Mailbox mailbox{};
  int side = WHITE;
};

// Code of a FEN piece letter, colourless; EMPTY for anything else.
inline int TestPieceCode(char c) {
  switch (c | 0x20) {
    case 'p': return PAWN;
    case 'n': return KNIGHT;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'q': return QUEEN;
    case 'k': return KING;
    default: return EMPTY;
  }
}

// Builds the board of fen ("placement side castling ..."); the key word is left 0.
inline TestBoard BoardFromFen(std::string_view fen) {
  TestBoard b;
  b.mailbox.fill(EMPTY);
  int rank = 7, file = 0;
  size_t i = 0;
  for (; i < fen.size() && fen[i] != ' '; ++i) {
    const char c = fen[i];
    if (c == '/') {
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const int sq = rank * 8 + file++;
      const int code = TestPieceCode(c);
      const int colour = (c >= 'a') ? BLACK : WHITE;
      b.pos[colour] |= SetMask[sq];
      b.pos[code] |= SetMask[sq];
      b.mailbox[sq] = code;
    }
  }
  if (i + 1 < fen.size()) b.side = fen[i + 1] == 'b' ? BLACK : WHITE;
  const size_t castling = fen.find(' ', i + 1);
  if (castling != std::string_view::npos) {
    for (size_t j = castling + 1; j < fen.size() && fen[j] != ' '; ++j) {
      if (fen[j] == 'K') b.pos[CASTLE_RIGHTS] |= CASTLE_WK;
      if (fen[j] == 'Q') b.pos[CASTLE_RIGHTS] |= CASTLE_WQ;
      if (fen[j] == 'k') b.pos[CASTLE_RIGHTS] |= CASTLE_BK;
      if (fen[j] == 'q') b.pos[CASTLE_RIGHTS] |= CASTLE_BQ;
    }
  }
  return b;
}

}  // namespace boardsetup
