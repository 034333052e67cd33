// Transposition table: three depth-preferred slots per key, lower bounds and
// exact scores only.
#pragma once

#include <optional>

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
// The same for a size of the caller's, HashMemoryMB left as it is (the
// benchmark searches at the default size whatever the setting).
void TTAllocateSize(int megabytes);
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
// Writes an entry into the slot chosen by depth.
void TTStore(KeyArg key, MoveArg move, int score, int bound, int depth);
// A depth as the entry's signed 8-bit field holds it (clamped to -128..127);
// depth comparisons against entries use this form.
int TTDepth(int depth);
// Number of entries of the current table.
uint64_t TTEntryCount();

// The table as the search reads it, inline at every node.
//
// One slot as held in memory, 16 bytes, so that the aligned group of four
// slots that holds a key's three slots fills one 64-byte cache line. The
// second word packs the entry:
//   bits  0-33  the move's identifying fields and its rights (the root's
//               score in bits 34 and up is not kept: nothing reads it back)
//   bits 34-49  score, 16-bit
//   bits 50-51  bound + 1 (0 reads as the empty bound -1)
//   bits 52-59  depth, signed 8-bit
// All-zero bytes are the empty slot: key 0, move 0, score 0, bound -1, depth 0.
struct alignas(16) TTSlot {
  uint64_t key;
  uint64_t data;
};
static_assert(sizeof(TTSlot) == 16, "a slot is the key and one packed word");
constexpr uint64_t TT_MOVE_PART = MOVE_FIELDS_MASK;
constexpr int TT_SCORE_SHIFT = MOVE_SCORE_SHIFT, TT_BOUND_SHIFT = 50, TT_DEPTH_SHIFT = 52;

// The slots of the current table (2^k of them) and 64 - k; written only by
// the allocation functions above.
extern TTSlot* TTSlots;
extern int TTShift;

// Index of slot i (0, 1 or 2) of a key: the key's top k bits XOR i, so all
// three lie in the cache line of slot 0.
inline uint64_t TTSlotIndex(KeyArg key, int i) { return (key >> TTShift) ^ uint64_t(i); }

// Starts loading the cache line of a key's slots, so that the probe of the
// node that key belongs to finds it there.
inline void TTPrefetch(KeyArg key) { __builtin_prefetch(&TTSlots[TTSlotIndex(key, 0)]); }

// The first of the key's three slots holding the key, unpacked, or nothing;
// slots 0, 1, 2 are looked at in that order. The entry is the caller's own
// copy, so no probe disturbs another's; an empty slot reads as bound -1.
[[gnu::always_inline]] inline std::optional<TTEntry> TTProbe(KeyArg keyArg) {
  const HashKey key = keyArg;  // a local copy: see MoveArg
  for (int i = 0; i < 3; ++i) {
    const TTSlot& slot = TTSlots[TTSlotIndex(key, i)];
    if (slot.key == key) {
      const uint64_t d = slot.data;
      return TTEntry{key, d & TT_MOVE_PART, int16_t(uint16_t(d >> TT_SCORE_SHIFT)),
                     int8_t(int((d >> TT_BOUND_SHIFT) & 3) - 1), int8_t(uint8_t(d >> TT_DEPTH_SHIFT))};
    }
  }
  return std::nullopt;
}
