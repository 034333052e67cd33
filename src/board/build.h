// The one place where the two builds differ: how a number of seconds (or
// centiseconds) becomes a whole number for printing. engine-x64 takes the
// nearest integer, halves to even; engine-x86 truncates toward zero.
// IS_64BIT also picks, where it is tested, the cheaper way to the same answer
// for a 32-bit build (bit scan, bit count).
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
