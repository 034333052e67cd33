// Transposition table: one process-wide array of slots, three per key,
// replaced depth-first. A slot of all-zero bytes is an empty slot, so a
// freshly zeroed block (which the allocator hands out lazily) is an empty table.
#include "search/tt.h"

#include <algorithm>
#include <cstdlib>

#include <sys/mman.h>

int HashMemoryMB = DEFAULT_HASH_MB;

namespace {

constexpr size_t LINE = 64;

// An entry packed into a slot's second word, and the depth read back from it.
inline uint64_t Pack(Move move, int score, int bound, int depth) {
  return (move & TT_MOVE_PART) | uint64_t(uint16_t(score)) << TT_SCORE_SHIFT |
         uint64_t((bound + 1) & 3) << TT_BOUND_SHIFT | uint64_t(uint8_t(depth)) << TT_DEPTH_SHIFT;
}
inline int SlotDepth(const TTSlot& slot) { return int8_t(uint8_t(slot.data >> TT_DEPTH_SHIFT)); }

// Used while no real table exists (before the first allocation, or after a
// release), so that probes and stores always have three slots to look at.
alignas(LINE) TTSlot FallbackTable[4];

void* Block = nullptr;  // the heap block TTSlots lies in, when it came from the heap
uint64_t EntryCount = 4;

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
  TTSlots = FallbackTable;
  TTShift = 62;
  EntryCount = 4;
  std::fill(std::begin(FallbackTable), std::end(FallbackTable), TTSlot{});
}

// The table starts on a boundary of this many bytes: a cache line, or, for a
// table of at least a huge page, a huge page, which the kernel is asked to
// back with huge pages. Every probe lands on a random line of the table;
// with 4 KiB pages nearly every one also misses the address translation
// cache, with 2 MiB pages a table of tens of megabytes stays inside it.
constexpr size_t HUGE_PAGE = size_t(2) << 20;
size_t TableAlignment(int k) { return (size_t(1) << k) * sizeof(TTSlot) >= HUGE_PAGE ? HUGE_PAGE : LINE; }

// A zeroed block for 2^k slots plus the slack to start them on their
// boundary, or nullptr when the heap refuses it. calloc of a block this
// large maps fresh zero pages without touching them.
void* ZeroedBlock(int k) { return std::calloc((size_t(1) << k) * sizeof(TTSlot) + TableAlignment(k), 1); }

// Installs a zeroed block of 2^k slots as the table, its groups of four on
// cache lines (and on huge pages where the kernel grants them: the advice
// is only advice, and the table works the same without).
void Install(void* block, int k) {
  const size_t align = TableAlignment(k), bytes = (size_t(1) << k) * sizeof(TTSlot);
  Block = block;
  TTSlots = reinterpret_cast<TTSlot*>((reinterpret_cast<uintptr_t>(block) + align - 1) & ~uintptr_t(align - 1));
  if (align == HUGE_PAGE) madvise(TTSlots, bytes, MADV_HUGEPAGE);
  TTShift = 64 - k;
  EntryCount = uint64_t(1) << k;
}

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

TTSlot* TTSlots = FallbackTable;
int TTShift = 62;  // 64 - k; the fallback table has k = 2

// The depth as the entry holds it: clamped into the signed 8-bit field, so a
// search deeper than 127 plies is stored (and compared) as 127.
int TTDepth(int depth) { return std::clamp(depth, -128, 127); }

// Empties the table by re-creating it from HashMemoryMB; a setting outside
// TT_MIN_MB to TT_MAX_MB is read as the nearest valid one. When the heap refuses the size,
// the largest smaller power of two that it grants is taken.
void TTAllocate() { TTAllocateSize(HashMemoryMB); }

void TTAllocateSize(int megabytes) {
  ReleaseTable();
  InstallLargest(TableBits(std::clamp(megabytes, TT_MIN_MB, TT_MAX_MB)));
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
void TTClear() { std::fill(TTSlots, TTSlots + EntryCount, TTSlot{}); }

// Gives the table's memory back; the table is then a small empty one.
void TTRelease() { ReleaseTable(); }

// Slot 0 takes a result deeper than its own, else slot 1 a result deeper than
// its own, else slot 2 whatever it held. Every field is overwritten.
void TTStore(KeyArg key, MoveArg move, int score, int bound, int depth) {
  const int d = TTDepth(depth);
  int i = 2;
  if (d > SlotDepth(TTSlots[TTSlotIndex(key, 0)])) {
    i = 0;
  } else if (d > SlotDepth(TTSlots[TTSlotIndex(key, 1)])) {
    i = 1;
  }
  TTSlots[TTSlotIndex(key, i)] = TTSlot{key, Pack(move, score, bound, d)};
}

// Number of entries of the current table.
uint64_t TTEntryCount() { return EntryCount; }
