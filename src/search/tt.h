// Transposition table: three depth-preferred slots per key, lower bounds and
// exact scores only.
#pragma once

#include "board/types.h"

enum TTBound : int8_t { TT_EMPTY = -1, TT_EXACT = 0, TT_LOWER = 1 };

struct TTEntry {
  uint64_t key;
  Move move;
  int16_t score;
  int8_t bound;  // TTBound
  int8_t depth;
};

// A megabyte of the "memory" command holds this many entries (a table of N
// megabytes has the largest power of two of entries up to N times this).
constexpr uint64_t TT_ENTRIES_PER_MB = 32768;
// Table size in megabytes, set by "memory"; DEFAULT_HASH_MB at start.
constexpr int DEFAULT_HASH_MB = 64;
extern int HashMemoryMB;
// The table sizes "memory" accepts, in whole megabytes: from one up to just
// under 2 GiB.
constexpr int TT_MIN_MB = 1, TT_MAX_MB = 2047;

// Releases the current table and creates a new, empty one from HashMemoryMB.
void TTAllocate();
// Re-creates the table for `megabytes`, freeing the old one first (a table
// that already has that size is emptied in place instead); on success
// HashMemoryMB := megabytes. False for a size outside TT_MIN_MB to TT_MAX_MB
// (the table is untouched) or one the heap refuses (the old size comes back,
// empty).
bool TTResize(int megabytes);
// Empties the table in place: the same size, nothing freed or allocated.
void TTClear();
// Releases the table (the test commands do this before the process ends).
void TTRelease();
// The first of the key's three slots holding the key, or nullptr. The entry
// is a copy, valid until the next probe; an empty slot reads as bound -1.
const TTEntry* TTProbe(KeyArg key);
// Writes an entry into the slot chosen by depth.
void TTStore(KeyArg key, MoveArg move, int score, int bound, int depth);
// A depth as the entry's signed 8-bit field holds it (clamped to -128..127);
// depth comparisons against entries use this form.
int TTDepth(int depth);
// Number of entries of the current table.
uint64_t TTEntryCount();
