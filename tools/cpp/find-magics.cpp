// Finds magic multipliers for the rook and bishop tables and prints them as
// the include files of src/board (four values a line). Deterministic: a
// fixed-seed generator, so a rerun prints the same values.
//   find-magics rook > src/board/rook_magics.inc
//   find-magics bishop > src/board/bishop_magics.inc
// The 32-bit build folds the two halves of the occupancy instead of one 64-bit
// multiply (see MagicIndex in src/board/attacks.h), with multipliers of its own:
//   find-magics rook32 > src/board/rook_magics32.inc
//   find-magics bishop32 > src/board/bishop_magics32.inc
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/attacks.h"

namespace {

uint64_t RandomState = 0x9e3779b97f4a7c15ULL;

// xorshift64* generator.
uint64_t Random() {
  RandomState ^= RandomState >> 12;
  RandomState ^= RandomState << 25;
  RandomState ^= RandomState >> 27;
  return RandomState * 2685821657736338717ULL;
}

// Sparse candidates find magics much faster than uniform ones.
uint64_t SparseRandom() { return Random() & Random() & Random(); }

// The index of a subset under a multiplier, in the engine's own forms: one
// 64-bit product, or the folded 32-bit products of the two halves.
size_t IndexOf(Bitboard subset, uint64_t magic, int bits, bool folded) {
  return size_t(folded ? MagicIndexFolded(subset, magic, 64 - bits) : MagicIndex64(subset, magic, 64 - bits));
}

// A multiplier for sq: any two subsets with different attack sets get different indices.
uint64_t FindMagic(int sq, bool bishop, bool folded) {
  const Bitboard mask = SliderMask(sq, bishop);
  const int n = PopCount(mask);
  std::vector<Bitboard> subsets, attacks;
  Bitboard subset = 0;
  do {  // every subset of the mask (carry-rippler)
    subsets.push_back(subset);
    attacks.push_back(RayAttacks(sq, subset, bishop));
    subset = (subset - mask) & mask;
  } while (subset != 0);
  std::vector<Bitboard> used(size_t(1) << n);
  std::vector<int> stamp(size_t(1) << n, -1);
  for (int attempt = 0;; ++attempt) {
    const uint64_t magic = SparseRandom();
    if (!folded && PopCount((mask * magic) & 0xff00000000000000ULL) < 6) continue;
    bool ok = true;
    for (size_t i = 0; i < subsets.size() && ok; ++i) {
      const size_t index = IndexOf(subsets[i], magic, n, folded);
      if (stamp[index] != attempt) {
        stamp[index] = attempt;
        used[index] = attacks[i];
      } else if (used[index] != attacks[i]) {
        ok = false;
      }
    }
    if (ok) return magic;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* kinds[] = {"rook", "bishop", "rook32", "bishop32"};
  int kind = -1;
  for (int k = 0; k < 4 && argc == 2; ++k) {
    if (std::strcmp(argv[1], kinds[k]) == 0) kind = k;
  }
  if (kind < 0) {
    std::fprintf(stderr, "usage: find-magics rook|bishop|rook32|bishop32\n");
    return 2;
  }
  const bool bishop = kind % 2 == 1, folded = kind >= 2;
  for (int sq = 0; sq < 64; ++sq) {
    std::printf("0x%016llxULL,%s", static_cast<unsigned long long>(FindMagic(sq, bishop, folded)),
                sq % 4 == 3 ? "\n" : " ");
  }
  return 0;
}
