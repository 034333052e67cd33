// Position and move text: FEN set-up, the board display, coordinate moves.
#pragma once

#include <string>
#include <string_view>

#include "board/types.h"

// Sets up the game position from a whole "setboard ..." line and shows it.
void SetBoard(std::string_view line);
// Writes the board display ("###ABCDEFGH###" and eight "#N ..." lines).
void PrintBoard(const Position& pos, const Mailbox& mailbox);
// Builds a Move from coordinate text (e2e4, e7e8q) for `side`; reads the game position's castle rights.
Move ParseMove(std::string_view text, const Mailbox& mailbox, int side);
// Coordinate text of a move (promotion letter for a pawn reaching the last rank).
std::string MoveText(Move move);
// "move %s\n" and flush.
void SendMove(Move move);
// "%s\n" and flush.
void PrintMove(Move move);
