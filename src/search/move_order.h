// Move ordering: the order in which the search tries the moves of a node, and
// the root's order from one iteration to the next. The generator
// (board/movegen.h) only lists the legal moves; every score and sort of the
// search is here.
#pragma once

#include "board/types.h"
#include "search/search.h"

// The ordering score of a legal move of `side`, read as a signed 16-bit
// number: a capture by its victim first, then by the cheaper piece after it;
// en passant EN_PASSANT_SCORE; a quiet move by the square value it gains.
int OrderScore(MoveArg move, int side);
// The score of an en-passant capture: between the captures of a pawn and of a knight.
constexpr int EN_PASSANT_SCORE = 1500;

// The generator's lists, best first by OrderScore; equal scores keep the
// generator's order (OrderedMoves, which the front end reads too, is
// declared in search/search.h).
int OrderedCaptures(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
int OrderedQuiets(Position& pos, Mailbox& mailbox, MoveList& list, int side);

// The root's list: OrderedMoves, with each move's OrderScore written into
// its score field (WithScore).
int OrderedRootMoves(Position& pos, Mailbox& mailbox, MoveList& list, int side, MoveArg lastMove);
// The root's order for the next iteration: by the score fields, best first.
// The iteration writes its score into every move it searched after the
// first; the move it searched first keeps the score it came with (its
// OrderScore in the first iteration, its score of an earlier iteration after that).
void OrderRootMoves(MoveList& list, int count);
