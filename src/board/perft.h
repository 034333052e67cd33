// Move-path counters over the engine's own generator: the console's "perft"
// count and standard perft.
#pragma once

#include "board/types.h"

// Counts every position visited from pos (at `depth`) down to maxDepth, pos
// included, into NodeCount.
void Perft(Position& pos, Mailbox& mailbox, int side, int depth, int maxDepth, MoveArg lastMove);
// Standard perft: the number of leaf positions exactly `depth` plies below pos.
uint64_t PerftLeaves(Position& pos, Mailbox& mailbox, int side, int depth, MoveArg lastMove);
