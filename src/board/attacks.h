// Attack knowledge: magic-bitboard slider tables, step tables for pawns,
// knights and kings, bit scan and population count, and the two queries
// built on them (is a square attacked, is a king in check).
#pragma once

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

extern std::array<Bitboard, 64> RookMask, BishopMask;
extern std::array<int32_t, 64> RookShift, BishopShift;
extern const std::array<uint64_t, 64> RookMagic, BishopMagic;
extern std::array<int32_t, 64> RookOffset, BishopOffset;
extern std::array<Bitboard, ROOK_TABLE_SIZE> RookTable;
extern std::array<Bitboard, BISHOP_TABLE_SIZE> BishopTable;
// StepTargets[group][sq]: squares a piece of the group reaches from sq.
// StepOrigins[group][sq]: squares from which a piece of the group reaches sq.
extern std::array<std::array<Bitboard, 64>, STEP_GROUPS> StepTargets, StepOrigins;

// Fills the slider tables, then the step tables. Called once at start.
void InitBoardTables();

// Slider attacks by stepping the rays (bishop or rook), stopping after the
// first square in occ: the reference the magic tables are filled from.
Bitboard RayAttacks(int sq, Bitboard occ, bool bishop);
// The relevant-occupancy mask of a slider on sq: its rays without the edge squares.
Bitboard SliderMask(int sq, bool bishop);

// Index of the lowest set bit; 0 for the empty set. The hardware instruction
// gives the same index as a De Bruijn multiply-and-lookup, only faster.
inline int BitScan(Bitboard b) { return b ? __builtin_ctzll(b) : 0; }
// Number of set bits (the hardware count equals the parallel bit count).
inline int PopCount(Bitboard b) { return __builtin_popcountll(b); }

inline Bitboard RookAttacks(int sq, Bitboard occ) {
  return RookTable[RookOffset[sq] + int(((occ & RookMask[sq]) * RookMagic[sq]) >> RookShift[sq])];
}
inline Bitboard BishopAttacks(int sq, Bitboard occ) {
  return BishopTable[BishopOffset[sq] + int(((occ & BishopMask[sq]) * BishopMagic[sq]) >> BishopShift[sq])];
}

// 1 when a piece of colour `by` attacks sq, else 0.
int IsSquareAttacked(const Position& pos, int by, int sq);
// 1 when the king of `side` is attacked.
int InCheck(const Position& pos, int side);
