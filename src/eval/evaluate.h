// Static evaluation (White's point of view) and the mate test.
#pragma once

#include "board/types.h"

// Piece values by piece code 0 to 7.
inline constexpr std::array<int16_t, 8> PieceValue = {0, 0, 100, 400, 400, 600, 1200, 20000};

// SquareValue folded into one table: [side][code][square].
using SquareValueTables = std::array<std::array<std::array<int16_t, 64>, 8>, 2>;
extern const SquareValueTables SquareValueTable;

// Piece value plus the piece's square table plus the common square table,
// read in side's orientation: the value of the piece on the square for its owner.
inline int SquareValue(int side, int code, int sq) { return SquareValueTable[side][code][sq]; }

// The score of a checkmated side, in centipawns from the side to move's point of view.
constexpr int MateScore = 30000;

// Score from White's point of view. With mateTest set, a side to move that has
// no legal move gets the mate score (-MateScore for White, +MateScore for Black).
int Evaluate(Position& pos, Mailbox& mailbox, int side, int mateTest);
