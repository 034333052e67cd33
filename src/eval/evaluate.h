// Static evaluation (White's point of view) and the mate test.
#pragma once

#include "board/types.h"

// Piece values by piece code 0 to 7.
inline constexpr std::array<int16_t, 8> PieceValue = {0, 0, 100, 400, 400, 600, 1200, 20000};

// Piece value plus the piece's square table plus the common square table,
// read in side's orientation: the value of the piece on the square for its owner.
int SquareValue(int side, int code, int sq);

// Score from White's point of view. With mateTest set, a side to move that has
// no legal move gets the mate score (-MateScore for White, +MateScore for Black).
int Evaluate(Position& pos, Mailbox& mailbox, int side, int mateTest);
