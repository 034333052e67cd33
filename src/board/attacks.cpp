// Attack tables: magic-bitboard slider tables and step tables, built at
// compile time, and the attack queries every other unit uses.
#include "board/attacks.h"

#include <utility>

// Multipliers found by tools/cpp/find-magics.cpp for the shifts below, one set
// for each build's MagicIndex; the test tests/board/attacks_test.cpp proves,
// in each build, that they index every square's subsets without a harmful
// collision.
// clang-format off
constexpr std::array<uint64_t, 64> RookMagic = NATIVE_64BIT ? std::array<uint64_t, 64>{
#include "board/rook_magics.inc"
} : std::array<uint64_t, 64>{
#include "board/rook_magics32.inc"
};
constexpr std::array<uint64_t, 64> BishopMagic = NATIVE_64BIT ? std::array<uint64_t, 64>{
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

// The layout of the slider kind whose rays start at firstRay.
constexpr const SliderLayout& LayoutOf(int firstRay) { return firstRay == ROOK_RAY ? ROOK_LAYOUT : BISHOP_LAYOUT; }
// The multipliers of the slider kind whose rays start at firstRay.
constexpr const std::array<uint64_t, 64>& MagicOf(int firstRay) {
  return firstRay == ROOK_RAY ? RookMagic : BishopMagic;
}

// The block of one square in a slider's attack table, built at compile time.
// A slider's attacks are the union of its four rays, each decided by the
// occupancy of its own ray alone; so the rays are taken in two pairs, the
// subsets of one pair enumerated inside the subsets of the other (carry-
// rippler), and each pair's attacks are computed once for all subsets of the
// other pair. One square at a time keeps each constant evaluation small
// enough for every compiler's default limits (clang's stopped at the whole
// rook table).
template <int FIRST_RAY, int S>
constexpr auto SquareBlock() {
  const SliderLayout& layout = LayoutOf(FIRST_RAY);
  std::array<Bitboard, (1 << (64 - layout.shift[S]))> block{};
  const int a0 = FIRST_RAY, a1 = FIRST_RAY + 1, b0 = FIRST_RAY + 2, b1 = FIRST_RAY + 3;
  const Bitboard maskA = RayMask(S, a0) | RayMask(S, a1), maskB = RayMask(S, b0) | RayMask(S, b1);
  std::array<Bitboard, 64> attacksB{}, subsetB{};
  int countB = 0;
  Bitboard subset = 0;
  do {
    attacksB[countB] = RayWalk(S, b0, subset) | RayWalk(S, b1, subset);
    subsetB[countB++] = subset;
    subset = (subset - maskB) & maskB;
  } while (subset != 0);
  do {
    const Bitboard attacksA = RayWalk(S, a0, subset) | RayWalk(S, a1, subset);
    for (int j = 0; j < countB; ++j) {
      block[MagicIndex(subset | subsetB[j], ~Bitboard(0), MagicOf(FIRST_RAY)[S], layout.shift[S])] =
          attacksA | attacksB[j];
    }
    subset = (subset - maskA) & maskA;
  } while (subset != 0);
  return block;
}

// Copies one square's block into the whole table at the square's offset
// (through plain pointers: a call of operator[] per element would cost the
// compile-time evaluation several times the steps).
template <size_t SIZE, size_t BLOCK>
constexpr void PlaceBlock(std::array<Bitboard, SIZE>& table, int offset, const std::array<Bitboard, BLOCK>& block) {
  Bitboard* to = table.data() + offset;
  for (const Bitboard* from = block.data(); from != block.data() + BLOCK; ++from) *to++ = *from;
}

#if SLIDER_TABLES_AT_START
// The attack table of one slider kind, filled at start-up: the 64 square
// blocks end to end, each computed there.
template <int SIZE, int FIRST_RAY, int... S>
void FillSliderTable(std::array<Bitboard, SIZE>& table, std::integer_sequence<int, S...>) {
  (PlaceBlock(table, LayoutOf(FIRST_RAY).offset[S], SquareBlock<FIRST_RAY, S>()), ...);
}
#else
// Each square's block is a constant of its own, evaluated on its own.
template <int FIRST_RAY, int S>
constexpr auto SQUARE_BLOCK = SquareBlock<FIRST_RAY, S>();

// The attack table of one slider kind: the 64 square blocks end to end.
template <int SIZE, int FIRST_RAY, int... S>
constexpr std::array<Bitboard, SIZE> SliderTable(std::integer_sequence<int, S...>) {
  std::array<Bitboard, SIZE> table{};
  (PlaceBlock(table, LayoutOf(FIRST_RAY).offset[S], SQUARE_BLOCK<FIRST_RAY, S>), ...);
  return table;
}
#endif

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
#if SLIDER_TABLES_AT_START
std::array<Bitboard, ROOK_TABLE_SIZE> RookTable;
std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable;
#else
constexpr std::array<Bitboard, ROOK_TABLE_SIZE> RookTable =
    SliderTable<ROOK_TABLE_SIZE, ROOK_RAY>(std::make_integer_sequence<int, 64>());
constexpr std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable =
    SliderTable<BISHOP_TABLE_SIZE, BISHOP_RAY>(std::make_integer_sequence<int, 64>());
#endif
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
// at start, which keeps the process ready before its first prompt. Where
// SLIDER_TABLES_AT_START, the sliders' tables are filled here.
void InitBoardTables() {
#if SLIDER_TABLES_AT_START
  FillSliderTable<ROOK_TABLE_SIZE, ROOK_RAY>(RookTable, std::make_integer_sequence<int, 64>());
  FillSliderTable<BISHOP_TABLE_SIZE, BISHOP_RAY>(BishopTable, std::make_integer_sequence<int, 64>());
#endif
}

