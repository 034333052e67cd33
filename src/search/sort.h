// The project's own unstable sort, which leaves equal elements in the same
// order on every platform: the introsort of GCC's C++ library, step by step.
// The root's order depends on how a sort leaves equal scores, and so does
// every node count after it; the standard sort of another C++ library (clang's
// libc++, which the WebAssembly build links) orders them otherwise, so the
// search sorts with this one everywhere. tests/search/sort_test.cpp holds it
// against GCC's std::sort.
//
// The steps: while a range is longer than SORT_THRESHOLD, the median of its
// second, middle and last elements goes to its front and the rest is
// partitioned around it without bounds checks, the right part sorted first
// by recursion and the left one by the loop; after 2 * floor(log2 n) such
// splits a range is heap-sorted instead. A final insertion sort then orders
// the whole, guarded over the first SORT_THRESHOLD elements and unguarded
// after them (a smaller element is always somewhere in front by then).
#pragma once

#include <cstddef>
#include <utility>

namespace sort_detail {

constexpr ptrdiff_t SORT_THRESHOLD = 16;

// Sifts `value` up from the hole at `hole` toward `top`.
template <typename T, typename Less>
void PushHeap(T* first, ptrdiff_t hole, ptrdiff_t top, T value, Less& less) {
  ptrdiff_t parent = (hole - 1) / 2;
  while (hole > top && less(first[parent], value)) {
    first[hole] = std::move(first[parent]);
    hole = parent;
    parent = (hole - 1) / 2;
  }
  first[hole] = std::move(value);
}

// Moves the hole at `hole` down to a leaf by the larger child, then sifts
// `value` up into it.
template <typename T, typename Less>
void AdjustHeap(T* first, ptrdiff_t hole, ptrdiff_t len, T value, Less& less) {
  const ptrdiff_t top = hole;
  ptrdiff_t child = hole;
  while (child < (len - 1) / 2) {
    child = 2 * (child + 1);
    if (less(first[child], first[child - 1])) --child;
    first[hole] = std::move(first[child]);
    hole = child;
  }
  if ((len & 1) == 0 && child == (len - 2) / 2) {
    child = 2 * (child + 1);
    first[hole] = std::move(first[child - 1]);
    hole = child - 1;
  }
  PushHeap(first, hole, top, std::move(value), less);
}

template <typename T, typename Less>
void HeapSort(T* first, T* last, Less& less) {
  const ptrdiff_t len = last - first;
  if (len < 2) return;
  for (ptrdiff_t parent = (len - 2) / 2;; --parent) {
    AdjustHeap(first, parent, len, std::move(first[parent]), less);
    if (parent == 0) break;
  }
  while (last - first > 1) {
    --last;
    T value = std::move(*last);
    *last = std::move(*first);
    AdjustHeap(first, 0, last - first, std::move(value), less);
  }
}

// Puts the median of a, b and c at `result` (swapped with it).
template <typename T, typename Less>
void MedianToFirst(T* result, T* a, T* b, T* c, Less& less) {
  T* median;
  if (less(*a, *b)) {
    median = less(*b, *c) ? b : less(*a, *c) ? c : a;
  } else {
    median = less(*a, *c) ? a : less(*b, *c) ? c : b;
  }
  std::swap(*result, *median);
}

// Partitions [first, last) around *pivot, which lies outside it; the
// pivot's presence on both sides stops each scan.
template <typename T, typename Less>
T* UnguardedPartition(T* first, T* last, T* pivot, Less& less) {
  for (;;) {
    while (less(*first, *pivot)) ++first;
    --last;
    while (less(*pivot, *last)) --last;
    if (!(first < last)) return first;
    std::swap(*first, *last);
    ++first;
  }
}

template <typename T, typename Less>
void IntroSortLoop(T* first, T* last, int depthLimit, Less& less) {
  while (last - first > SORT_THRESHOLD) {
    if (depthLimit == 0) {
      HeapSort(first, last, less);
      return;
    }
    --depthLimit;
    MedianToFirst(first, first + 1, first + (last - first) / 2, last - 1, less);
    T* const cut = UnguardedPartition(first + 1, last, first, less);
    IntroSortLoop(cut, last, depthLimit, less);
    last = cut;
  }
}

// Moves *at back to its place, with something no greater in front of it.
template <typename T, typename Less>
void UnguardedLinearInsert(T* at, Less& less) {
  T value = std::move(*at);
  T* next = at - 1;
  while (less(value, *next)) {
    *at = std::move(*next);
    at = next;
    --next;
  }
  *at = std::move(value);
}

template <typename T, typename Less>
void InsertionSort(T* first, T* last, Less& less) {
  if (first == last) return;
  for (T* i = first + 1; i != last; ++i) {
    if (less(*i, *first)) {
      T value = std::move(*i);
      for (T* j = i; j != first; --j) *j = std::move(*(j - 1));
      *first = std::move(value);
    } else {
      UnguardedLinearInsert(i, less);
    }
  }
}

inline int FloorLog2(ptrdiff_t n) {
  int log = 0;
  while (n > 1) {
    n >>= 1;
    ++log;
  }
  return log;
}

}  // namespace sort_detail

// Sorts [first, last) by `less`, leaving equal elements in the order GCC's
// std::sort leaves them.
template <typename T, typename Less>
void IntroSort(T* first, T* last, Less less) {
  using namespace sort_detail;
  if (last - first < 2) return;
  IntroSortLoop(first, last, 2 * FloorLog2(last - first), less);
  if (last - first > SORT_THRESHOLD) {
    InsertionSort(first, first + SORT_THRESHOLD, less);
    for (T* i = first + SORT_THRESHOLD; i != last; ++i) UnguardedLinearInsert(i, less);
  } else {
    InsertionSort(first, last, less);
  }
}
