// The search: root search with iterative deepening, alpha-beta, quiescence.
#pragma once

#include "board/types.h"

// Score bounds, in centipawns from the side to move's point of view: the
// window's bound, and the limit beyond which a score means mate (MateScore,
// the checkmated side's score, comes with the evaluation).
constexpr int InfScore = 32000;
constexpr int MateThreshold = 29000;

// The budget of a move, set by the front end, and the results of the last search.
extern int MoveTimeBudget;     // milliseconds the engine may spend on one move
extern int LastScore;          // score of the last search's move
extern double LastSearchTime;  // seconds the last search took

// Chooses the move for `side`, or NO_MOVE when there is none. Prints the
// thinking lines; writes NodeCount, LastScore and LastSearchTime.
Move RootSearch(Position& pos, Mailbox& mailbox, int side, int maxDepth, Move lastMove);
int AlphaBeta(Position& pos, Mailbox& mailbox, int side, int depth, int ply, Move lastMove, int alpha, int beta,
              int countNodes, int allowNull);
Move IidSearch(Position& pos, Mailbox& mailbox, int side, int depth, int ply, Move lastMove, int alpha, int beta);
int Quiesce(Position& pos, Mailbox& mailbox, int side, Move lastMove, int alpha, int beta, int countNodes);
