// The search as the front end and the self-tests see it: the move for a
// position, the score bounds, the per-move budget and the last search's results.
// The nodes and the record they share are internal (search/nodes.h).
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
// A budget (1000 s) that no search of the self-tests or the tests reaches, so
// that their depth limit alone ends each search.
constexpr int DEPTH_ONLY_BUDGET_MS = 1000000;

// Chooses the move for `side`, or NO_MOVE when there is none. Prints the
// thinking lines; writes NodeCount, LastScore and LastSearchTime.
Move RootSearch(Position& pos, Mailbox& mailbox, int side, int maxDepth, Move lastMove);

// The root moves a search may choose from (UCI's "searchmoves"): the first
// RootMovesOnlyCount of RootMovesOnly; every legal move while it is not positive.
extern MoveList RootMovesOnly;
extern int RootMovesOnlyCount;

// How the last search ended: stopped by a line of input it listened to, and
// whether the reply it pondered on came (it then ran as the engine's own).
bool StoppedByInput();
bool HeardReply();
// The status line of analysis (".") for the last search, as it ended.
void PrintSearchStatus();
