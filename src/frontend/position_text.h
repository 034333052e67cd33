// Position and move text: FEN set-up, the board display, coordinate moves.
#pragma once

#include <string>
#include <string_view>

#include "board/types.h"

// Sets up the game position (GamePosition, GameMailbox, SideToMove, the key,
// KeyHistory[GamePly] and LastMove: the double step that an en-passant field
// names, or NO_MOVE) from a whole "setboard ..." line and shows it. A line
// that does not describe a position the engine can play changes nothing,
// prints nothing and returns false.
bool SetBoard(std::string_view line);
// The same set-up without the display (for tools and tests).
bool SetUpPosition(std::string_view line);
// Writes the board display ("###ABCDEFGH###" and eight "#N ..." lines).
void PrintBoard(const Position& pos, const Mailbox& mailbox);
// Builds a Move from coordinate text (e2e4, e7e8q) for `side`; reads the game position's castle rights.
Move ParseMove(std::string_view text, const Mailbox& mailbox, int side);
// The legal move of the game position that text names, or NO_MOVE. Accepts
// every move the rules allow, under-promotions and castling included.
Move ParseLegalMove(std::string_view text, Position& pos, Mailbox& mailbox, int side, Move lastMove);
// Coordinate text of a move (promotion letter for a pawn reaching the last rank).
std::string MoveText(Move move);
// "move %s\n" and flush.
void SendMove(Move move);
// "%s\n" and flush.
void PrintMove(Move move);
