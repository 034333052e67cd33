// Static evaluation (White's point of view) and the mate test.
#pragma once

#include "board/types.h"
#include "eval/values.h"

// The score of a checkmated side, in centipawns from the side to move's point of view.
constexpr int MateScore = 30000;

// Score from White's point of view. With mateTest set, a side to move that has
// no legal move gets the mate score (-MateScore for White, +MateScore for Black).
int Evaluate(Position& pos, Mailbox& mailbox, int side, int mateTest);
