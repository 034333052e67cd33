// Playing a move on the Position and Mailbox in place, and taking it back.
#pragma once

#include "board/types.h"

// Plays move for `side`; with updateKey set, keeps Position[HASH_KEY] equal to
// the key computed from scratch (lastMove is the move that produced pos).
void MakeMove(Position& pos, Mailbox& mailbox, Move move, int side, int updateKey, Move lastMove);
// Takes back move made by `side`; with restoreKey set, puts savedKey back.
void UnmakeMove(Position& pos, Mailbox& mailbox, Move move, int side, int restoreKey, HashKey savedKey);
