// Attack tables: magic-bitboard slider tables and step tables, built at
// compile time, and the attack queries every other unit uses.
#include "board/attacks.h"

// Multipliers found by tools/find-magics.cpp for the shifts below, one set
// for each build's MagicIndex; the test tests/board/attacks_test.cpp proves,
// in each build, that they index every square's subsets without a harmful
// collision.
// clang-format off
constexpr std::array<uint64_t, 64> RookMagic = IS_64BIT ? std::array<uint64_t, 64>{
#include "board/rook_magics.inc"
} : std::array<uint64_t, 64>{
#include "board/rook_magics32.inc"
};
constexpr std::array<uint64_t, 64> BishopMagic = IS_64BIT ? std::array<uint64_t, 64>{
#include "board/bishop_magics.inc"
} : std::array<uint64_t, 64>{
#include "board/bishop_magics32.inc"
};
// clang-format on

namespace {

struct Ray {
  int df, dr;
};
// Rook rays, then bishop rays.
constexpr std::array<Ray, 8> RAYS = {{{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
constexpr int ROOK_RAY = 0, BISHOP_RAY = 4;

// Step offsets of each group, zero-terminated.
constexpr std::array<std::array<int, 8>, STEP_GROUPS> STEP_OFFSETS = {{
    {0},
    {8},
    {7, 9},
    {-8},
    {-7, -9},
    {17, 15, 10, 6, -6, -10, -15, -17},
    {9, 7, -7, -9, 8, 1, -1, -8},
}};

// The squares of one ray from sq up to and including the first square in occ.
constexpr Bitboard RayWalk(int sq, int ray, Bitboard occ) {
  const Ray r = RAYS[ray];
  Bitboard attacks = 0;
  for (int f = FileOf(sq) + r.df, k = RankOf(sq) + r.dr; f >= 0 && f <= 7 && k >= 0 && k <= 7; f += r.df, k += r.dr) {
    attacks |= SetMask[8 * k + f];
    if (occ & SetMask[8 * k + f]) break;
  }
  return attacks;
}

// The relevant squares of one ray: all of it but the square on the board's edge.
constexpr Bitboard RayMask(int sq, int ray) {
  const Ray r = RAYS[ray];
  Bitboard mask = 0;
  // Only the coordinates that move are tested; the edge square is left out.
  for (int f = FileOf(sq) + r.df, k = RankOf(sq) + r.dr;
       (r.df == 0 || (f >= 1 && f <= 6)) && (r.dr == 0 || (k >= 1 && k <= 6)); f += r.df, k += r.dr) {
    mask |= SetMask[8 * k + f];
  }
  return mask;
}

constexpr Bitboard SliderMaskOf(int sq, int firstRay) {
  return RayMask(sq, firstRay) | RayMask(sq, firstRay + 1) | RayMask(sq, firstRay + 2) | RayMask(sq, firstRay + 3);
}

// The mask, shift and offset tables of one slider kind.
struct SliderLayout {
  std::array<Bitboard, 64> mask;
  std::array<int32_t, 64> shift, offset;
};
constexpr SliderLayout Layout(int firstRay) {
  SliderLayout t{};
  int index = 0;
  for (int s = 0; s < 64; ++s) {
    t.mask[s] = SliderMaskOf(s, firstRay);
    t.shift[s] = 64 - __builtin_popcountll(t.mask[s]);
    t.offset[s] = index;
    index += 1 << (64 - t.shift[s]);
  }
  return t;
}
constexpr SliderLayout ROOK_LAYOUT = Layout(ROOK_RAY), BISHOP_LAYOUT = Layout(BISHOP_RAY);
// MagicIndexFolded shifts by shift & 31, which is shift - 32 for these blocks.
static_assert([] {
  for (int s = 0; s < 64; ++s) {
    for (int shift : {ROOK_LAYOUT.shift[s], BISHOP_LAYOUT.shift[s]}) {
      if (shift < 32 || shift > 63) return false;
    }
  }
  return true;
}());

// The attack table of one slider kind, built at compile time. A slider's
// attacks are the union of its four rays, each decided by the occupancy of
// its own ray alone; so the rays are taken in two pairs, the subsets of one
// pair enumerated inside the subsets of the other (carry-rippler), and each
// pair's attacks are computed once for all subsets of the other pair.
template <int SIZE>
constexpr std::array<Bitboard, SIZE> SliderTable(int firstRay, const SliderLayout& layout,
                                                 const std::array<uint64_t, 64>& magic) {
  std::array<Bitboard, SIZE> table{};
  for (int s = 0; s < 64; ++s) {
    const int a0 = firstRay, a1 = firstRay + 1, b0 = firstRay + 2, b1 = firstRay + 3;
    const Bitboard maskA = RayMask(s, a0) | RayMask(s, a1), maskB = RayMask(s, b0) | RayMask(s, b1);
    std::array<Bitboard, 64> attacksB{}, subsetB{};
    int countB = 0;
    Bitboard subset = 0;
    do {
      attacksB[countB] = RayWalk(s, b0, subset) | RayWalk(s, b1, subset);
      subsetB[countB++] = subset;
      subset = (subset - maskB) & maskB;
    } while (subset != 0);
    do {
      const Bitboard attacksA = RayWalk(s, a0, subset) | RayWalk(s, a1, subset);
      for (int j = 0; j < countB; ++j) {
        const int index = MagicIndex(subset | subsetB[j], ~Bitboard(0), magic[s], layout.shift[s]);
        table[layout.offset[s] + index] = attacksA | attacksB[j];
      }
      subset = (subset - maskA) & maskA;
    } while (subset != 0);
  }
  return table;
}

// StepTargets (first) and StepOrigins (second) from the offset groups.
using StepTable = std::array<std::array<Bitboard, 64>, STEP_GROUPS>;
constexpr std::array<StepTable, 2> STEPS = [] {
  std::array<StepTable, 2> t{};
  for (int s = 0; s < 64; ++s) {
    for (int g = 0; g < STEP_GROUPS; ++g) {
      for (int d : STEP_OFFSETS[g]) {
        if (d == 0) break;
        const int target = s + d;
        if (target < 0 || target > 63) continue;
        const int fileDiff = FileOf(target) - FileOf(s);
        if (fileDiff > 2 || fileDiff < -2) continue;
        t[0][g][s] |= SetMask[target];
        t[1][g][target] |= SetMask[s];
      }
    }
  }
  return t;
}();

}  // namespace

constexpr std::array<Bitboard, 64> RookMask = ROOK_LAYOUT.mask, BishopMask = BISHOP_LAYOUT.mask;
constexpr std::array<int32_t, 64> RookShift = ROOK_LAYOUT.shift, BishopShift = BISHOP_LAYOUT.shift;
constexpr std::array<int32_t, 64> RookOffset = ROOK_LAYOUT.offset, BishopOffset = BISHOP_LAYOUT.offset;
constexpr std::array<Bitboard, ROOK_TABLE_SIZE> RookTable = SliderTable<ROOK_TABLE_SIZE>(ROOK_RAY, ROOK_LAYOUT, RookMagic);
constexpr std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable =
    SliderTable<BISHOP_TABLE_SIZE>(BISHOP_RAY, BISHOP_LAYOUT, BishopMagic);
constexpr std::array<std::array<Bitboard, 64>, STEP_GROUPS> StepTargets = STEPS[0], StepOrigins = STEPS[1];

static_assert(ROOK_LAYOUT.offset[63] + (1 << (64 - ROOK_LAYOUT.shift[63])) == ROOK_TABLE_SIZE);
static_assert(BISHOP_LAYOUT.offset[63] + (1 << (64 - BISHOP_LAYOUT.shift[63])) == BISHOP_TABLE_SIZE);

Bitboard SliderMask(int sq, bool bishop) { return SliderMaskOf(sq, bishop ? BISHOP_RAY : ROOK_RAY); }

Bitboard RayAttacks(int sq, Bitboard occ, bool bishop) {
  const int first = bishop ? BISHOP_RAY : ROOK_RAY;
  return RayWalk(sq, first, occ) | RayWalk(sq, first + 1, occ) | RayWalk(sq, first + 2, occ) |
         RayWalk(sq, first + 3, occ);
}

// Every table is constant data built by the compiler; nothing is left to do
// at start, which keeps the process ready before its first prompt.
void InitBoardTables() {}

