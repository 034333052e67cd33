// Playing below full strength, at a level on the Elo scale (UCI's UCI_Elo):
// the level becomes a node budget for each move, and a chance of playing one
// of the next best root moves instead of the best. The search itself is
// unchanged: the front end asks it for several lines under the budget and
// chooses among them. bench/strength.py plays the levels against Debian's
// Stockfish at the same setting, and the README keeps its table.
#pragma once

#include <cstdint>

// The levels offered: the weakest is the weakest level of the scale they are
// measured against; the strongest is the last one measured below full strength.
constexpr int STRENGTH_ELO_MIN = 1350;
constexpr int STRENGTH_ELO_MAX = 1800;
constexpr int STRENGTH_ELO_DEFAULT = 1500;
// The root lines searched, for the choice among the best moves.
constexpr int STRENGTH_LINES = 2;

// What a level means for one move.
struct Strength {
  uint32_t nodes;  // the move's node budget
  int spreadCp;    // each line's score gets a random bonus of 0 to this many centipawns
  int maxLossCp;   // a line scored further than this below the best is never chosen
};

// The level's limits; an Elo outside the range counts as its nearer end.
Strength StrengthOf(int elo);

// Which of `count` lines to play, line 0 being the best: the line whose score
// plus its random bonus is highest, among those within maxLossCp of line 0.
// `random` is the generator's state, advanced by each draw.
int ChooseLine(const int* scores, int count, const Strength& strength, uint64_t& random);
