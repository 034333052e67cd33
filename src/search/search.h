// The search: root search with iterative deepening, alpha-beta, quiescence.
#pragma once

#include "board/makemove.h"
#include "board/types.h"
#include "eval/evaluate.h"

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

// The evaluation sums of the position being searched. The entry points above
// take them from scratch; below them every move of the search keeps them up
// to date, so that the capture search need not sum the pieces at each node.
extern EvalSums SearchSums;
// AlphaBeta and Quiesce below an entry point: SearchSums already hold pos.
int AlphaBetaNode(Position& pos, Mailbox& mailbox, int side, int depth, int ply, MoveArg lastMove, int alpha, int beta,
                  int countNodes, int allowNull);
int QuiesceNode(Position& pos, Mailbox& mailbox, int side, MoveArg lastMove, int alpha, int beta, int countNodes);

// Plays a move of the search: board, key and sums; returns the sums before it.
inline EvalSums SearchMake(Position& pos, Mailbox& mailbox, MoveArg move, int side, MoveArg lastMove) {
  const EvalSums before = SearchSums;
  MakeMove(pos, mailbox, move, side, WITH_KEY, lastMove);
  EvalSumsMake(SearchSums, move, side);
  return before;
}
// Takes a move of the search back: the board, the key saved by the node and the sums before it.
inline void SearchUnmake(Position& pos, Mailbox& mailbox, MoveArg move, int side, KeyArg key, const EvalSums& before) {
  UnmakeMove(pos, mailbox, move, side, WITH_KEY, key);
  SearchSums = before;
}
