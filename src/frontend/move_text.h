// Move text: coordinate moves (e2e4, e7e8q) as the front end reads and sends
// them. The text of a move itself, MoveText, is board/notation.h's, which
// every unit that prints a move includes.
#pragma once

#include <string_view>

#include "board/notation.h"
#include "board/types.h"

// Square named by a file letter and a rank digit, or -1.
int SquareOf(char file, char rank);
// Builds a Move from coordinate text (e2e4, e7e8q) for `side`, its rights
// field set to the position's castle rights.
Move ParseMove(std::string_view text, const Mailbox& mailbox, int side, uint64_t rights);
// The legal move of the position that text names, or NO_MOVE. Accepts
// every move the rules allow, under-promotions and castling included.
Move ParseLegalMove(std::string_view text, Position& pos, Mailbox& mailbox, int side, Move lastMove);
// "move %s\n" and flush.
void SendMove(Move move);
