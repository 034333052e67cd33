// Legal move generation. The lists come back in generation order: pieces by
// code, pawns first, each piece's moves from its lowest target square, then
// en passant and castling. The search's order is move ordering's
// (search/move_order.h).
#pragma once

#include "board/types.h"

// Every legal move of `side`.
int GenerateMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
// Legal captures only (en passant and capture-promotions included).
int GenerateCaptures(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
// Legal non-captures only (push-promotions and castling included; never en passant).
int GenerateQuiets(Position& pos, Mailbox& mailbox, MoveList& list, int side);
// Number of legal moves of `side`, without building a list.
int CountLegalMoves(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove);
// Plays move on the board, tests the mover's king and takes the move back:
// true when the king is not attacked after it.
bool LeavesKingSafe(Position& pos, Mailbox& mailbox, int side, MoveArg move);
// True when move is one of the legal moves the generators would produce for
// `side` in this position (compared under MOVE_ID_MASK) and its rights field
// holds the position's castle rights, so that unmaking it restores them.
// Leaves pos unchanged.
bool IsLegalMove(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, MoveArg move);
