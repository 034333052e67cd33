// Transposition table: one process-wide array of slots, three per key,
// replaced depth-first. A slot of all-zero bytes is an empty slot, so a
// freshly zeroed block (which the allocator hands out lazily) is an empty table.
#include "search/tt.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One slot as held in memory: the bound is kept plus one so that zero bytes
// read as the empty bound (-1). Key 0, move 0, score 0, depth 0 complete the
// empty slot.
struct alignas(8) Slot {
  uint64_t key;
  Move move;
  int16_t score;
  int8_t boundPlusOne;
  int8_t depth;
};
static_assert(sizeof(Slot) == 24, "a slot is two words and a packed score, bound and depth");

// Used while no real table exists (before the first allocation, or after a
// release), so that probes and stores always have three slots to look at.
Slot FallbackTable[4];

Slot* Table = FallbackTable;
bool TableOwned = false;
int Shift = 62;             // 64 - k; the fallback table has k = 2
uint64_t EntryCount = 4;

// What TTProbe hands out: a copy of the slot in the described form.
TTEntry Found;

// Log2 of the entry count for a setting of megabytes (assumed 1 to 2047):
// the largest k with 2^k <= megabytes * 2^20 / 32.
int TableBits(int megabytes) {
  int k = 15;
  while ((megabytes >> (k - 14)) != 0) ++k;  // 15 + floor(log2(megabytes))
  return k;
}

// Frees the table if it came from the heap and falls back to the static one.
void ReleaseTable() {
  if (TableOwned) std::free(Table);
  Table = FallbackTable;
  TableOwned = false;
  Shift = 62;
  EntryCount = 4;
  std::fill(std::begin(FallbackTable), std::end(FallbackTable), Slot{});
}

// A zeroed block of 2^k slots, or nullptr when the heap refuses it. calloc
// of a block this large maps fresh zero pages without touching them.
Slot* ZeroedTable(int k) {
  return static_cast<Slot*>(std::calloc(size_t(uint64_t(1) << k), sizeof(Slot)));
}

// Installs a freshly zeroed block of 2^k slots as the table.
void Install(Slot* block, int k) {
  Table = block;
  TableOwned = true;
  Shift = 64 - k;
  EntryCount = uint64_t(1) << k;
}

// Index of slot i (0, 1 or 2) of a key: the key's top k bits XOR i.
inline uint64_t SlotIndex(HashKey key, int i) { return (key >> Shift) ^ uint64_t(i); }

}  // namespace

// The depth as the entry holds it: clamped into the signed 8-bit field, so a
// search deeper than 127 plies is stored (and compared) as 127.
int TTDepth(int depth) { return std::clamp(depth, -128, 127); }

// Empties the table by re-creating it from HashMemoryMB; a setting outside
// 1 to 2047 is read as the nearest valid one. When the heap refuses the size,
// the largest smaller power of two that it grants is taken.
void TTAllocate() {
  ReleaseTable();
  for (int k = TableBits(std::clamp(HashMemoryMB, 1, 2047)); k >= 2; --k) {
    if (Slot* block = ZeroedTable(k)) {
      Install(block, k);
      return;
    }
  }
}

// The "memory" command: a new, empty table of the given size, or the old
// table untouched when the size is unusable or cannot be allocated.
bool TTResize(int megabytes) {
  if (megabytes < 1 || megabytes > 2047) return false;
  const int k = TableBits(megabytes);
  Slot* block = ZeroedTable(k);
  if (block == nullptr) return false;
  ReleaseTable();
  Install(block, k);
  HashMemoryMB = megabytes;
  return true;
}

// Gives the table's memory back; the table is then a small empty one.
void TTRelease() { ReleaseTable(); }

// Looks at slots 0, 1, 2 in that order; the returned entry is a copy that
// stays valid until the next probe.
const TTEntry* TTProbe(HashKey key) {
  for (int i = 0; i < 3; ++i) {
    const Slot& slot = Table[SlotIndex(key, i)];
    if (slot.key == key) {
      Found = TTEntry{slot.key, slot.move, slot.score, int8_t(slot.boundPlusOne - 1), slot.depth};
      return &Found;
    }
  }
  return nullptr;
}

// Slot 0 takes a result deeper than its own, else slot 1 a result deeper than
// its own, else slot 2 whatever it held. Every field is overwritten.
void TTStore(HashKey key, Move move, int score, int bound, int depth) {
  const int d = TTDepth(depth);
  int i = 2;
  if (d > Table[SlotIndex(key, 0)].depth) {
    i = 0;
  } else if (d > Table[SlotIndex(key, 1)].depth) {
    i = 1;
  }
  Table[SlotIndex(key, i)] = Slot{key, move, int16_t(score), int8_t(bound + 1), int8_t(d)};
}

// Number of entries of the current table.
uint64_t TTEntryCount() { return EntryCount; }
