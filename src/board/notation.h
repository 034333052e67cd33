// Coordinate notation: the text of a move (e2e4, e7e8q), as every unit that
// prints a move writes it. Reading typed moves is the front end's
// (frontend/move_text.h).
#pragma once

#include <string>

#include "board/types.h"

// Coordinate text of a move (promotion letter for a pawn reaching the last rank).
std::string MoveText(Move move);
