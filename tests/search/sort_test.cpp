// IntroSort (search/sort.h) against GCC's std::sort, which the native builds
// link: the same order, element by element, on lists full of equal keys,
// whose order is the one thing the two could disagree on. Each element is a
// key and its place in the input; the comparison looks only at the key.
#include "search/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Item {
  int key;
  int place;
};

// A fixed generator, so that a failure can be replayed.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
};

// The places, in order, of the items after a sort.
std::vector<int> Places(const std::vector<Item>& items) {
  std::vector<int> places;
  for (const Item& item : items) places.push_back(item.place);
  return places;
}

// Sorts a copy of `keys` both ways, by the given comparison of keys, and
// expects the same order.
template <typename Less>
void ExpectSameOrder(const std::vector<int>& keys, Less less, const char* what) {
  std::vector<Item> ours, theirs;
  for (int i = 0; i < int(keys.size()); ++i) ours.push_back({keys[size_t(i)], i});
  theirs = ours;
  const auto byKey = [&](const Item& a, const Item& b) { return less(a.key, b.key); };
  IntroSort(ours.data(), ours.data() + ours.size(), byKey);
  std::sort(theirs.begin(), theirs.end(), byKey);
  ASSERT_EQ(Places(ours), Places(theirs)) << what << ", " << keys.size() << " elements";
}

// McIlroy's adversary against quicksort: every key starts unknown ("gas")
// and is fixed only when a comparison needs it, always so that the likely
// pivot stays small. std::sort run under it fixes an input on which its
// partitions are as uneven as they can be, so that the depth limit runs out
// and the heap sort takes over; that input is then sorted both ways.
std::vector<int> AdversaryInput(int n) {
  std::vector<int> value(size_t(n), n);  // n: gas, not yet fixed
  int fixed = 0, candidate = 0;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  const auto freeze = [&](int x) { value[size_t(x)] = fixed++; };
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const int gas = n;
    if (value[size_t(x)] == gas && value[size_t(y)] == gas) freeze(x == candidate ? x : y);
    if (value[size_t(x)] == gas) candidate = x;
    else if (value[size_t(y)] == gas) candidate = y;
    return value[size_t(x)] < value[size_t(y)];
  });
  return value;
}

TEST(IntroSort, OrdersTiesAsGccsStdSort) {
  Random random{12345};
  const auto descending = [](int a, int b) { return a > b; };
  const auto ascending = [](int a, int b) { return a < b; };
  for (int round = 0; round < 3000; ++round) {
    const int n = int(random.Next() % 260);               // beyond a move list's length
    const int distinct = 1 + int(random.Next() % 12);     // few keys: many ties
    std::vector<int> keys(static_cast<size_t>(n));
    switch (round % 4) {
      case 0:  // random keys from a small set
        for (int& k : keys) k = int(random.Next() % uint32_t(distinct));
        break;
      case 1:  // sorted runs, as a root list of an earlier iteration
        for (int i = 0; i < n; ++i) keys[size_t(i)] = (n - i) / (1 + distinct);
        break;
      case 2:  // mostly equal, a few others
        for (int& k : keys) k = random.Next() % 8 == 0 ? int(random.Next() % 100) : 50;
        break;
      default:  // organ pipe
        for (int i = 0; i < n; ++i) keys[size_t(i)] = std::min(i, n - i) / distinct;
        break;
    }
    ExpectSameOrder(keys, round % 2 ? ascending : descending, "random");
  }
}

TEST(IntroSort, OrdersAsGccsStdSortWhereTheHeapSortTakesOver) {
  const auto ascending = [](int a, int b) { return a < b; };
  for (int n : {17, 40, 100, 218, 256, 1000}) {
    std::vector<int> keys = AdversaryInput(n);
    ExpectSameOrder(keys, ascending, "adversary");
    // The same input with its keys paired off into ties.
    for (int& k : keys) k /= 2;
    ExpectSameOrder(keys, ascending, "adversary, ties");
  }
}

}  // namespace
