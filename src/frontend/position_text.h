// Position text: the FEN reader and the board display.
#pragma once

#include <string_view>

#include "board/types.h"

// A position read from FEN text: the board with its key, the side to move,
// the move that led to it (the double step that the en-passant field names
// when that capture is possible, else NO_MOVE), and the half-move clock.
// The largest half-move clock a game can reach: every game ends by the
// 75-move rule at 150. A larger one in a FEN is read as this.
constexpr int HALF_MOVE_CLOCK_LIMIT = 150;

struct FenPosition {
  Position pos{};
  Mailbox mailbox{};
  int side = WHITE;
  Move lastMove = NO_MOVE;
  int halfMoves = 0;  // half-moves since the last capture or pawn move, at most HALF_MOVE_CLOCK_LIMIT
};

// What ReadFen made of its text: FEN_READ, or why the text was refused
// (FenRefusalText says each reason in words).
enum FenRefusal : int {
  FEN_READ = 0,
  FEN_BAD_PLACEMENT,
  FEN_BAD_SIDE,
  FEN_BAD_CASTLING,
  FEN_BAD_EN_PASSANT,
  FEN_UNPLAYABLE,
};
// The reason in words, for a diagnostic line ("" for FEN_READ).
const char* FenRefusalText(FenRefusal refusal);

// Reads FEN text (placement, side, castling, en passant, the half-move
// clock; the move number is not used). A missing or unreadable half-move
// clock counts as 0, as it did before the clock was read. A missing side field gives defaultSide. Fills out whenever the text
// itself is read: for FEN_READ, and for FEN_UNPLAYABLE too, so that such a
// position can still be looked at; any other refusal leaves out alone.
FenRefusal ReadFen(std::string_view fen, int defaultSide, FenPosition& out);
// Writes the board display ("###ABCDEFGH###" and eight "#N ..." lines).
void PrintBoard(const Position& pos, const Mailbox& mailbox);
