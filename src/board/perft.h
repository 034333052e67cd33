// Move-path counter: counts every position visited from the root down to
// depth MaxDepth, the root included, into NodeCount.
#pragma once

#include "board/types.h"

int Perft(Position& pos, Mailbox& mailbox, int side, int depth, MoveArg lastMove);
// Standard perft: the number of leaf positions exactly `depth` plies below pos.
uint64_t PerftLeaves(Position& pos, Mailbox& mailbox, int side, int depth, MoveArg lastMove);
