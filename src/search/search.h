// The search: root search with iterative deepening, alpha-beta, quiescence.
#pragma once

#include "board/types.h"

// Chooses the move for `side`, or NO_MOVE when there is none. Prints the
// thinking lines; writes NodeCount, LastScore and LastSearchTime.
Move RootSearch(Position& pos, Mailbox& mailbox, int side, int maxDepth, Move lastMove);
int AlphaBeta(Position& pos, Mailbox& mailbox, int side, int depth, int ply, Move lastMove, int alpha, int beta,
              int countNodes, int allowNull);
Move IidSearch(Position& pos, Mailbox& mailbox, int side, int depth, int ply, Move lastMove, int alpha, int beta);
int Quiesce(Position& pos, Mailbox& mailbox, int side, Move lastMove, int alpha, int beta, int countNodes);
