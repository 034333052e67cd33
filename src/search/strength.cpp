// The strength levels: a table of measured points, and the choice among lines.
#include "search/strength.h"

#include <algorithm>
#include <array>

namespace {

// A measured point of the scale: the node budget and the random spread that
// play at `elo`. Levels between two points are interpolated linearly; the
// points were set by playing them against Stockfish's levels of the same
// number (bench/strength.py; the README has the games and their scores).
struct StrengthPoint {
  int elo;
  uint32_t nodes;
  int spreadCp;
};
constexpr std::array<StrengthPoint, 4> STRENGTH_POINTS = {{
    {1350, 4800, 10},
    {1500, 7000, 0},
    {1650, 17000, 0},
    {1800, 400000, 0},
}};
static_assert(STRENGTH_POINTS.front().elo == STRENGTH_ELO_MIN && STRENGTH_POINTS.back().elo == STRENGTH_ELO_MAX,
              "the table spans the levels offered");
static_assert(STRENGTH_ELO_MIN <= STRENGTH_ELO_DEFAULT && STRENGTH_ELO_DEFAULT <= STRENGTH_ELO_MAX);

// Whatever the spread, a line this far below the best is never played: a
// weak level misjudges, it does not give a piece away.
constexpr int MAX_LOSS_PER_SPREAD = 2;
constexpr int MAX_LOSS_CAP_CP = 150;

// xorshift64*: a fast generator of good quality with eight bytes of state.
uint64_t NextRandom(uint64_t& state) {
  if (state == 0) state = 0x9E3779B97F4A7C15ull;  // the one state it cannot leave
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1Dull;
}

}  // namespace

Strength StrengthOf(int elo) {
  elo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
  size_t upper = 1;
  while (upper + 1 < STRENGTH_POINTS.size() && STRENGTH_POINTS[upper].elo < elo) ++upper;
  const StrengthPoint& a = STRENGTH_POINTS[upper - 1];
  const StrengthPoint& b = STRENGTH_POINTS[upper];
  const int64_t part = elo - a.elo, whole = b.elo - a.elo;
  Strength strength;
  strength.nodes = uint32_t(int64_t(a.nodes) + (int64_t(b.nodes) - int64_t(a.nodes)) * part / whole);
  strength.spreadCp = int(a.spreadCp + (b.spreadCp - a.spreadCp) * part / whole);
  strength.maxLossCp = std::min(MAX_LOSS_CAP_CP, MAX_LOSS_PER_SPREAD * strength.spreadCp);
  return strength;
}

int ChooseLine(const int* scores, int count, const Strength& strength, uint64_t& random) {
  int chosen = 0;
  if (strength.spreadCp <= 0) return chosen;
  int64_t best = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    if (scores[0] - scores[i] > strength.maxLossCp) continue;
    const int64_t value = int64_t(scores[i]) + int64_t(NextRandom(random) % uint64_t(strength.spreadCp + 1));
    if (value > best) best = value, chosen = i;
  }
  return chosen;
}
