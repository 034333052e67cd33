// Playing a move on the Position and Mailbox in place, and taking it back.
#pragma once

#include "board/types.h"

// Whether a make or unmake looks after Position[HASH_KEY]: the search does;
// the legality tests and the counters never read the key, and a game move
// takes its key from scratch.
enum KeyUpdate : int { WITHOUT_KEY = 0, WITH_KEY = 1 };

// Plays move for `side`; WITH_KEY keeps Position[HASH_KEY] equal to the key
// computed from scratch (lastMove is the move that produced pos).
void MakeMove(Position& pos, Mailbox& mailbox, MoveArg move, int side, KeyUpdate updateKey, MoveArg lastMove);
// Takes back move made by `side`; WITH_KEY puts savedKey back.
void UnmakeMove(Position& pos, Mailbox& mailbox, MoveArg move, int side, KeyUpdate restoreKey, KeyArg savedKey);
