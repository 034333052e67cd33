// Attack tables: magic-bitboard slider tables and step tables, filled once at
// start, and the attack queries every other unit uses.
#include "board/attacks.h"

std::array<Bitboard, 64> RookMask, BishopMask;
std::array<int32_t, 64> RookShift, BishopShift;
std::array<int32_t, 64> RookOffset, BishopOffset;
std::array<Bitboard, ROOK_TABLE_SIZE> RookTable;
std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable;
std::array<std::array<Bitboard, 64>, STEP_GROUPS> StepTargets, StepOrigins;

// Multipliers found by tools/find-magics.cpp for the shifts below; the test
// tests/board/magics_test.cpp proves each one indexes its square's subsets
// without a harmful collision.
// clang-format off
const std::array<uint64_t, 64> RookMagic = {
#include "board/rook_magics.inc"
};
const std::array<uint64_t, 64> BishopMagic = {
#include "board/bishop_magics.inc"
};
// clang-format on

namespace {

struct Ray {
  int df, dr;
};
constexpr std::array<Ray, 4> ROOK_RAYS = {{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}};
constexpr std::array<Ray, 4> BISHOP_RAYS = {{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};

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

// Fills the mask, shift, offset and attack tables of one slider kind.
void FillSlider(bool bishop, std::array<Bitboard, 64>& mask, std::array<int32_t, 64>& shift,
                std::array<int32_t, 64>& offset, const std::array<uint64_t, 64>& magic, Bitboard* table) {
  int index = 0;
  for (int s = 0; s < 64; ++s) {
    offset[s] = index;
    mask[s] = SliderMask(s, bishop);
    const int n = PopCount(mask[s]);
    shift[s] = 64 - n;
    const int count = 1 << n;
    for (int j = 0; j < count; ++j) {
      Bitboard subset = 0, bits = mask[s];
      for (int k = 0; k < n; ++k) {
        const int sq = BitScan(bits);
        bits &= bits - 1;
        if (j & (1 << k)) subset |= SetMask[sq];
      }
      table[index + int((subset * magic[s]) >> shift[s])] = RayAttacks(s, subset, bishop);
    }
    index += count;
  }
}

// Fills StepTargets and StepOrigins from the offset groups.
void FillSteps() {
  for (int s = 0; s < 64; ++s) {
    for (int g = 0; g < STEP_GROUPS; ++g) {
      for (int d : STEP_OFFSETS[g]) {
        if (d == 0) break;
        const int t = s + d;
        if (t < 0 || t > 63) continue;
        const int fileDiff = FileOf(t) - FileOf(s);
        if (fileDiff > 2 || fileDiff < -2) continue;
        StepTargets[g][s] |= SetMask[t];
        StepOrigins[g][t] |= SetMask[s];
      }
    }
  }
}

}  // namespace

Bitboard SliderMask(int sq, bool bishop) {
  const auto& rays = bishop ? BISHOP_RAYS : ROOK_RAYS;
  Bitboard mask = 0;
  for (const Ray& ray : rays) {
    int f = FileOf(sq) + ray.df, r = RankOf(sq) + ray.dr;
    // Only the coordinates that move are tested; the edge square is left out.
    while ((ray.df == 0 || (f >= 1 && f <= 6)) && (ray.dr == 0 || (r >= 1 && r <= 6))) {
      mask |= SetMask[8 * r + f];
      f += ray.df;
      r += ray.dr;
    }
  }
  return mask;
}

Bitboard RayAttacks(int sq, Bitboard occ, bool bishop) {
  const auto& rays = bishop ? BISHOP_RAYS : ROOK_RAYS;
  Bitboard attacks = 0;
  for (const Ray& ray : rays) {
    int f = FileOf(sq) + ray.df, r = RankOf(sq) + ray.dr;
    while (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
      const int t = 8 * r + f;
      attacks |= SetMask[t];
      if (occ & SetMask[t]) break;
      f += ray.df;
      r += ray.dr;
    }
  }
  return attacks;
}

void InitBoardTables() {
  // SetMask and ClearMask are constant tables built at compile time.
  FillSlider(false, RookMask, RookShift, RookOffset, RookMagic, RookTable.data());
  FillSlider(true, BishopMask, BishopShift, BishopOffset, BishopMagic, BishopTable.data());
  FillSteps();
}


int IsSquareAttacked(const Position& pos, int by, int sq) {
  return AttackedWithOcc(pos, by, sq, pos[WHITE] | pos[BLACK]) ? 1 : 0;
}

int InCheck(const Position& pos, int side) {
  return IsSquareAttacked(pos, !side, BitScan(pos[side] & pos[KING]));
}
