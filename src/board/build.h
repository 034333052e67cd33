// The switches between the builds, engine-x64, engine-x86 and the
// WebAssembly build for browsers and node (the architecture flags themselves
// are set once, in the top-level CMakeLists.txt), and the full list of what
// differs between them. NATIVE_64BIT is the one switch of the search's code:
// 64-bit integer arithmetic is native in engine-x64 and in WebAssembly (which
// has 64-bit integers although its pointers are 32 bits: their code paths ran
// about 9% faster there), not in engine-x86.
// - WholeNumber below: how a number of seconds (or centiseconds) becomes a
//   whole number for printing. engine-x64 and the WebAssembly build take the
//   nearest integer, halves to even; engine-x86 truncates toward zero. This
//   is the only difference in what the engines print.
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
// - The input's source (frontend/input_device.h): a descriptor, through poll
//   and read, in the native builds; the page (or node's standard input)
//   through JavaScript in the WebAssembly build (src/web/), which CMake
//   compiles in place of frontend/input_device.cpp. Its output lines go to
//   JavaScript too, and it reads no file but those the page gives it.
// - HEAR_IN_CAPTURE_SEARCH (search/nodes.h): the WebAssembly build hears its
//   input at alpha-beta nodes only; a capture-search node that is due to
//   hear leaves it to the next alpha-beta node. The limits and the clock
//   are checked alike.
// - SLIDER_TABLES_AT_START (board/attacks.cpp): the WebAssembly build fills
//   the sliders' attack tables at start-up, where the native builds have
//   them built by the compiler: they are 0.9 MB of the 1.0 MB a page would
//   download, and filling them takes a few milliseconds. The same entries.
// All but the first change the speed only, or nothing at all, never a result.
#pragma once

#include <cmath>

#if defined(__wasm__)
constexpr bool WEBASSEMBLY = true;
#define SLIDER_TABLES_AT_START 1
#else
constexpr bool WEBASSEMBLY = false;
#define SLIDER_TABLES_AT_START 0
#endif
// 64-bit integer arithmetic is native: the 64-bit code paths are taken.
constexpr bool NATIVE_64BIT = sizeof(void*) == 8 || WEBASSEMBLY;

inline long long WholeNumber(double x) {
  if constexpr (NATIVE_64BIT) {
    return static_cast<long long>(std::nearbyint(x));  // default rounding mode: nearest, ties to even
  } else {
    return static_cast<long long>(x);  // truncation toward zero
  }
}
