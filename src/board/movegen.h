// Legal move generation with ordering scores; each list comes back sorted by
// descending score.
#pragma once

#include "board/types.h"

// Every legal move of `side`.
int GenerateMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
// Legal captures only (en passant and capture-promotions included).
int GenerateCaptures(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
// Legal non-captures only (push-promotions and castling included; never en passant).
int GenerateQuiets(Position& pos, Mailbox& mailbox, MoveList& list, int side);
// Every legal move of `side` in generation order, without scores or sorting
// (for counting, where the order does not matter).
int ListLegalMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, Move lastMove);
// Number of legal moves of `side`, without building a sorted list.
int CountLegalMoves(Position& pos, Mailbox& mailbox, int side, Move lastMove);
// Plays move on the board, tests the mover's king and takes the move back:
// true when the king is not attacked after it.
bool LeavesKingSafe(Position& pos, Mailbox& mailbox, int side, Move move);
// Sort order: b's score minus a's score (negative puts a first).
int CompareMoves(Move a, Move b);
// True when move is one of the legal moves the generators would produce for
// `side` in this position (compared under MOVE_ID_MASK) and its rights field
// holds the position's castle rights, so that unmaking it restores them.
// Leaves pos unchanged.
bool IsLegalMove(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, MoveArg move);
