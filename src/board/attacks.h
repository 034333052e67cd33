// Attack knowledge: magic-bitboard slider tables, step tables for pawns,
// knights and kings, bit scan and population count, and the three queries
// built on them (is a square attacked through a given occupancy, is it
// attacked on the board, is a king in check).
#pragma once

#include "board/build.h"
#include "board/types.h"

// Step-table groups.
enum StepGroup : int {
  STEP_NONE = 0,
  STEP_WHITE_PUSH = 1,
  STEP_WHITE_CAPTURE = 2,
  STEP_BLACK_PUSH = 3,
  STEP_BLACK_CAPTURE = 4,
  STEP_KNIGHT = 5,
  STEP_KING = 6,
  STEP_GROUPS = 7
};

constexpr int ROOK_TABLE_SIZE = 102400;
constexpr int BISHOP_TABLE_SIZE = 5248;

// Constant tables, built at compile time (the sliders' attack tables at
// start-up instead where SLIDER_TABLES_AT_START, board/build.h).
extern const std::array<Bitboard, 64> RookMask, BishopMask;
extern const std::array<int32_t, 64> RookShift, BishopShift;
extern const std::array<uint64_t, 64> RookMagic, BishopMagic;
extern const std::array<int32_t, 64> RookOffset, BishopOffset;
#if SLIDER_TABLES_AT_START
extern std::array<Bitboard, ROOK_TABLE_SIZE> RookTable;
extern std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable;
#else
extern const std::array<Bitboard, ROOK_TABLE_SIZE> RookTable;
extern const std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable;
#endif
// StepTargets[group][sq]: squares a piece of the group reaches from sq.
// StepOrigins[group][sq]: squares from which a piece of the group reaches sq.
extern const std::array<std::array<Bitboard, 64>, STEP_GROUPS> StepTargets, StepOrigins;

// The start-up step of the tables: they are compile-time constants, so there
// is nothing left to fill (but the sliders' tables where
// SLIDER_TABLES_AT_START); kept so that start-up reads in its fixed order.
void InitBoardTables();

// Slider attacks by stepping the rays (bishop or rook), stopping after the
// first square in occ: the reference the magic tables are filled from.
Bitboard RayAttacks(int sq, Bitboard occ, bool bishop);
// The relevant-occupancy mask of a slider on sq: its rays without the edge squares.
Bitboard SliderMask(int sq, bool bishop);

// Index of the lowest set bit; 0 for the empty set. The hardware instruction
// gives the same index as a De Bruijn multiply-and-lookup, only faster; a
// 32-bit build scans the two halves (a 64-bit scan there is a library call).
inline int BitScan(Bitboard b) {
  if constexpr (NATIVE_64BIT) {
    return b ? __builtin_ctzll(b) : 0;
  } else {
    const uint32_t low = uint32_t(b), high = uint32_t(b >> 32);
    return low ? __builtin_ctz(low) : high ? 32 + __builtin_ctz(high) : 0;
  }
}
// Calls visit(sq) for every set square of b, lowest first. A 32-bit build
// walks each 32-bit half on its own, where clearing the lowest bit and
// finding the next one take a single register each.
template <typename Visit>
inline void ForEachSquare(Bitboard b, Visit&& visit) {
  if constexpr (NATIVE_64BIT) {
    for (; b; b &= b - 1) visit(__builtin_ctzll(b));
  } else {
    const uint32_t halves[2] = {uint32_t(b), uint32_t(b >> 32)};
#pragma GCC unroll 1
    for (int h = 0; h < 2; ++h) {
      for (uint32_t w = halves[h]; w; w &= w - 1) visit(32 * h + __builtin_ctz(w));
    }
  }
}
// Number of set bits by the parallel bit count. Neither build targets a
// processor with the population-count instruction, and the library call
// that __builtin_popcountll becomes without it costs more than this.
inline int PopCount(Bitboard b) {
  if constexpr (NATIVE_64BIT) {
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return int((b * 0x0101010101010101ULL) >> 56);
  } else {
    // The same count on each 32-bit half, which a 32-bit build does in registers.
    uint32_t x = uint32_t(b), y = uint32_t(b >> 32);
    x = x - ((x >> 1) & 0x55555555u);
    y = y - ((y >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    y = (y & 0x33333333u) + ((y >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    y = (y + (y >> 4)) & 0x0f0f0f0fu;
    return int(((x + y) * 0x01010101u) >> 24);
  }
}

// The two forms of the index of a relevant occupancy in its square's block,
// for a block of 64 - shift bits; tools/cpp/find-magics.cpp searches multipliers
// for each. The 64-bit form: the occupancy times the multiplier, modulo 2 to
// the 64, shifted right by shift.
constexpr int MagicIndex64(Bitboard relevant, uint64_t magic, int shift) { return int((relevant * magic) >> shift); }
// The folded form, for a 32-bit build, where a 64-bit multiply and shift take
// many instructions: the low half times the multiplier's low word, XOR the
// high half times its high word, the top bits of that 32-bit word. Every
// shift is 32 to 63 (board/attacks.cpp checks it), so shift - 32 is
// shift & 31, which the processor's 32-bit shift takes by itself.
constexpr int MagicIndexFolded(Bitboard relevant, uint64_t magic, int shift) {
  return int((uint32_t(relevant) * uint32_t(magic) ^ uint32_t(relevant >> 32) * uint32_t(magic >> 32)) >>
             (shift & 31));
}
// The index of an occupancy in its square's block, in this build's form (each
// form has its own multipliers; the attack sets are the same).
constexpr int MagicIndex(Bitboard occ, Bitboard mask, uint64_t magic, int shift) {
  if constexpr (NATIVE_64BIT) {
    return MagicIndex64(occ & mask, magic, shift);
  } else {
    return MagicIndexFolded(occ & mask, magic, shift);
  }
}

[[gnu::always_inline]] inline Bitboard RookAttacks(int sq, Bitboard occ) {
  return RookTable[RookOffset[sq] + MagicIndex(occ, RookMask[sq], RookMagic[sq], RookShift[sq])];
}
[[gnu::always_inline]] inline Bitboard BishopAttacks(int sq, Bitboard occ) {
  return BishopTable[BishopOffset[sq] + MagicIndex(occ, BishopMask[sq], BishopMagic[sq], BishopShift[sq])];
}

// True when a piece of colour `by` attacks sq, the sliders looking through
// every square outside occ (the generator takes a moving king off the board
// so). The step pieces come first; a slider off every open-board line through
// sq is passed over without a table lookup.
[[gnu::always_inline]] inline bool AttackedWithOcc(const Position& pos, int by, int sq, Bitboard occ) {
  const Bitboard a = pos[by];
  if (a & pos[KNIGHT] & StepOrigins[STEP_KNIGHT][sq]) return true;
  if (a & pos[PAWN] & StepOrigins[by == WHITE ? STEP_WHITE_CAPTURE : STEP_BLACK_CAPTURE][sq]) return true;
  if (a & pos[KING] & StepOrigins[STEP_KING][sq]) return true;
  const Bitboard rookLike = a & (pos[ROOK] | pos[QUEEN]), bishopLike = a & (pos[BISHOP] | pos[QUEEN]);
  if ((rookLike & RookAttacks(sq, 0)) && (rookLike & RookAttacks(sq, occ))) return true;
  return (bishopLike & BishopAttacks(sq, 0)) && (bishopLike & BishopAttacks(sq, occ));
}
// Whether a piece of colour `by` attacks sq on the position's own occupancy.
[[gnu::always_inline]] inline bool IsSquareAttacked(const Position& pos, int by, int sq) {
  return AttackedWithOcc(pos, by, sq, pos[WHITE] | pos[BLACK]);
}
// Whether the king of `side` is attacked.
[[gnu::always_inline]] inline bool InCheck(const Position& pos, int side) {
  return IsSquareAttacked(pos, !side, BitScan(pos[side] & pos[KING]));
}
