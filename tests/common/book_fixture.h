// Test fixture of the book: Polyglot moves and entries written as a book
// file holds them, and small books in temporary files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "book/book.h"

// Square number of coordinate text such as "e2".
inline int Sq(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

// Polyglot encoding of a move given as "e2e4", with an optional promotion code.
inline uint16_t Pg(const char* text, int promotion = 0) {
  return uint16_t(promotion << 12 | Sq(text) << 6 | Sq(text + 2));
}

// The 16 big-endian bytes of an entry.
inline std::string EntryBytes(const BookEntry& e) {
  std::string bytes;
  for (int i = 7; i >= 0; --i) bytes += char(e.key >> (8 * i));
  bytes += char(e.move >> 8);
  bytes += char(e.move);
  bytes += char(e.weight >> 8);
  bytes += char(e.weight);
  for (int i = 3; i >= 0; --i) bytes += char(e.learn >> (8 * i));
  return bytes;
}

// A temporary book file holding the entries, rewound for reading; the caller closes it.
inline FILE* TemporaryBook(const std::vector<BookEntry>& entries) {
  FILE* f = std::tmpfile();
  for (const BookEntry& e : entries) {
    const std::string bytes = EntryBytes(e);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
  }
  std::rewind(f);
  return f;
}
