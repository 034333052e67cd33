// Transposition table: one process-wide array of slots, three per key,
// replaced depth-first. A slot of all-zero bytes is an empty slot, so a
// freshly zeroed block (which the allocator hands out lazily) is an empty table.
#include "search/tt.h"

#include <algorithm>
#include <cstdlib>

int HashMemoryMB = DEFAULT_HASH_MB;

namespace {

// One slot as held in memory, 16 bytes, so that the aligned group of four
// slots that holds a key's three slots fills one 64-byte cache line. The
// second word packs the entry:
//   bits  0-33  the move's identifying fields and its rights (the root's
//               score in bits 34 and up is not kept: nothing reads it back)
//   bits 34-49  score, 16-bit
//   bits 50-51  bound + 1 (0 reads as the empty bound -1)
//   bits 52-59  depth, signed 8-bit
// All-zero bytes are the empty slot: key 0, move 0, score 0, bound -1, depth 0.
struct alignas(16) Slot {
  uint64_t key;
  uint64_t data;
};
static_assert(sizeof(Slot) == 16, "a slot is the key and one packed word");

constexpr uint64_t MOVE_PART = MOVE_FIELDS_MASK;
constexpr int SCORE_SHIFT = MOVE_SCORE_SHIFT, BOUND_SHIFT = 50, DEPTH_SHIFT = 52;
constexpr size_t LINE = 64;

inline uint64_t Pack(Move move, int score, int bound, int depth) {
  return (move & MOVE_PART) | uint64_t(uint16_t(score)) << SCORE_SHIFT | uint64_t((bound + 1) & 3) << BOUND_SHIFT |
         uint64_t(uint8_t(depth)) << DEPTH_SHIFT;
}
inline int SlotDepth(const Slot& slot) { return int8_t(uint8_t(slot.data >> DEPTH_SHIFT)); }

// Used while no real table exists (before the first allocation, or after a
// release), so that probes and stores always have three slots to look at.
alignas(LINE) Slot FallbackTable[4];

Slot* Table = FallbackTable;
void* Block = nullptr;  // the heap block Table lies in, when it came from the heap
int Shift = 62;         // 64 - k; the fallback table has k = 2
uint64_t EntryCount = 4;

// What TTProbe hands out: the slot unpacked into the entry's fields.
TTEntry Found;

// Log2 of the entry count for a setting of megabytes (assumed TT_MIN_MB to TT_MAX_MB):
// the largest k with 2^k <= megabytes * 2^20 / 32.
int TableBits(int megabytes) {
  static_assert(TT_ENTRIES_PER_MB == uint64_t(1) << 15);
  int k = 15;
  while ((megabytes >> (k - 14)) != 0) ++k;  // 15 + floor(log2(megabytes))
  return k;
}

// Frees the table if it came from the heap and falls back to the static one.
void ReleaseTable() {
  std::free(Block);
  Block = nullptr;
  Table = FallbackTable;
  Shift = 62;
  EntryCount = 4;
  std::fill(std::begin(FallbackTable), std::end(FallbackTable), Slot{});
}

// A zeroed block for 2^k slots plus the slack to start them on a cache line,
// or nullptr when the heap refuses it. calloc of a block this large maps
// fresh zero pages without touching them.
void* ZeroedBlock(int k) { return std::calloc(size_t(uint64_t(1) << k) * sizeof(Slot) + LINE, 1); }

// Installs a zeroed block of 2^k slots as the table, its groups of four on cache lines.
void Install(void* block, int k) {
  Block = block;
  Table = reinterpret_cast<Slot*>((reinterpret_cast<uintptr_t>(block) + LINE - 1) & ~uintptr_t(LINE - 1));
  Shift = 64 - k;
  EntryCount = uint64_t(1) << k;
}

// Index of slot i (0, 1 or 2) of a key: the key's top k bits XOR i.
inline uint64_t SlotIndex(HashKey key, int i) { return (key >> Shift) ^ uint64_t(i); }

// Installs the largest table of at most 2^k slots that the heap grants;
// false when it refuses even the smallest (the fallback table then serves).
bool InstallLargest(int k) {
  for (; k >= 2; --k) {
    if (void* block = ZeroedBlock(k)) {
      Install(block, k);
      return true;
    }
  }
  return false;
}

}  // namespace

// The depth as the entry holds it: clamped into the signed 8-bit field, so a
// search deeper than 127 plies is stored (and compared) as 127.
int TTDepth(int depth) { return std::clamp(depth, -128, 127); }

// Empties the table by re-creating it from HashMemoryMB; a setting outside
// TT_MIN_MB to TT_MAX_MB is read as the nearest valid one. When the heap refuses the size,
// the largest smaller power of two that it grants is taken.
void TTAllocate() {
  ReleaseTable();
  InstallLargest(TableBits(std::clamp(HashMemoryMB, TT_MIN_MB, TT_MAX_MB)));
}

// The "memory" command: a new, empty table of the given size. The old table
// is freed first, so a size that fits once it is gone is granted; when the
// heap still refuses, the old size comes back (empty) and the call fails.
bool TTResize(int megabytes) {
  if (megabytes < TT_MIN_MB || megabytes > TT_MAX_MB) return false;
  if (Block != nullptr && EntryCount == uint64_t(1) << TableBits(megabytes)) {
    TTClear();  // nothing to give up, so nothing that might not come back
    HashMemoryMB = megabytes;
    return true;
  }
  const int oldBits = __builtin_ctzll(EntryCount);
  ReleaseTable();
  if (void* block = ZeroedBlock(TableBits(megabytes))) {
    Install(block, TableBits(megabytes));
    HashMemoryMB = megabytes;
    return true;
  }
  InstallLargest(oldBits);
  return false;
}

// Empties every slot of the table as it stands, its size and memory kept.
void TTClear() { std::fill(Table, Table + EntryCount, Slot{}); }

// Gives the table's memory back; the table is then a small empty one.
void TTRelease() { ReleaseTable(); }

// Looks at slots 0, 1, 2 in that order; the returned entry is a copy that
// stays valid until the next probe.
const TTEntry* TTProbe(KeyArg key) {
  for (int i = 0; i < 3; ++i) {
    const Slot& slot = Table[SlotIndex(key, i)];
    if (slot.key == key) {
      const uint64_t d = slot.data;
      Found = TTEntry{key, d & MOVE_PART, int16_t(uint16_t(d >> SCORE_SHIFT)), int8_t(int((d >> BOUND_SHIFT) & 3) - 1),
                      int8_t(uint8_t(d >> DEPTH_SHIFT))};
      return &Found;
    }
  }
  return nullptr;
}

// Slot 0 takes a result deeper than its own, else slot 1 a result deeper than
// its own, else slot 2 whatever it held. Every field is overwritten.
void TTStore(KeyArg key, MoveArg move, int score, int bound, int depth) {
  const int d = TTDepth(depth);
  int i = 2;
  if (d > SlotDepth(Table[SlotIndex(key, 0)])) {
    i = 0;
  } else if (d > SlotDepth(Table[SlotIndex(key, 1)])) {
    i = 1;
  }
  Table[SlotIndex(key, i)] = Slot{key, Pack(move, score, bound, d)};
}

// Number of entries of the current table.
uint64_t TTEntryCount() { return EntryCount; }
