// The one switch between the two builds, engine-x64 and engine-x86 (the
// architecture flags themselves are set once, in the top-level CMakeLists.txt),
// and the full list of what differs between them:
// - WholeNumber below: how a number of seconds (or centiseconds) becomes a
//   whole number for printing. engine-x64 takes the nearest integer, halves
//   to even; engine-x86 truncates toward zero. This is the only difference
//   in what the engines print.
// - BitScan, PopCount and ForEachSquare (board/attacks.h): the 32-bit build
//   works on the two 32-bit halves of a Bitboard.
// - MagicIndex (board/attacks.h) and the magic multipliers (board/attacks.cpp):
//   the 32-bit build folds the halves of an occupancy into one 32-bit product
//   (MagicIndexFolded, which tools/cpp/find-magics.cpp searches with too), with
//   multipliers of its own; the attack sets are the same.
// - MoveArg and KeyArg (board/types.h): the 32-bit build passes a Move or a
//   HashKey to the hot functions by reference instead of by value.
// - engine-x86's -fno-tree-vectorize, set with the architecture flags.
// - The book's file offsets (book/book.cpp defines _FILE_OFFSET_BITS before
//   its system headers): 64 bits in engine-x86 too, where off_t would
//   otherwise be 32 bits, so that both builds seek the same in any book.
// All but the first change the speed only, or nothing at all, never a result.
#pragma once

#include <cmath>

constexpr bool IS_64BIT = sizeof(void*) == 8;

inline long long WholeNumber(double x) {
  if constexpr (IS_64BIT) {
    return static_cast<long long>(std::nearbyint(x));  // default rounding mode: nearest, ties to even
  } else {
    return static_cast<long long>(x);  // truncation toward zero
  }
}
