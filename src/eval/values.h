// The values of the pieces and of the pieces on their squares: data only, so
// that move ordering (search/move_order.cpp) may read them without the rest
// of the evaluation. Defined with the evaluation (eval/evaluate.cpp), whose
// printed tables they are folded from.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

// Piece values by piece code 0 to 7.
inline constexpr std::array<int16_t, 8> PieceValue = {0, 0, 100, 400, 400, 600, 1200, 20000};

// SquareValue folded into one table: [side][code][square].
using SquareValueTables = std::array<std::array<std::array<int16_t, 64>, 8>, 2>;
extern const SquareValueTables SquareValueTable;

// Piece value plus the piece's square table plus the common square table,
// read in side's orientation: the value of the piece on the square for its owner.
inline int SquareValue(int side, int code, int sq) { return SquareValueTable[side][code][sq]; }
