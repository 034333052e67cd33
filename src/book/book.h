// Polyglot opening book: "book.bin" in the working directory, or the file
// the front end names, read only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/types.h"

// The most entries of one position that a probe reads; later ones are never chosen.
constexpr int BOOK_MAX_ENTRIES = 100;
// The last game ply at which the root asks the book.
constexpr int BOOK_PLY_LIMIT = 32;

struct BookEntry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
  uint32_t learn;
};

extern FILE* BookFile;
// The path BookFile was opened from, or would have been: "book.bin" until the
// front end names another.
extern std::string BookPath;

// Opens "book.bin" for binary reading without ever blocking; leaves BookFile
// null when it cannot, or when book.bin is not a regular file.
void OpenBook();
// Closes the book and opens `path` in its place, as OpenBook opens book.bin;
// false, with BookFile null, when that path holds no regular file to read.
bool OpenBookAt(const std::string& path);
// Closes BookFile, if open.
void CloseBook();
// Reads the 16 bytes at the file's position; false when the file ends first.
bool ReadBookEntry(FILE* file, BookEntry& entry);
// The Move for the current position, or NO_MOVE for the 16-bit move 0.
Move BookMoveToMove(const Position& pos, const Mailbox& mailbox, uint16_t polyglotMove);
// What a probe of the book found, and why it found no move: the front end
// says it in the protocol's words.
enum class BookAnswer : uint8_t {
  MOVE,       // the position's heaviest entry: `move`
  NO_FILE,    // no book is open: `path` names the file looked for
  NO_KEY,     // the position is not in the book (or the book cannot be read): `key` is its key
  NO_WEIGHT,  // the position's heaviest entry weighs nothing: no move, and nothing to say
};
struct BookProbe {
  BookAnswer answer = BookAnswer::NO_KEY;
  Move move = NO_MOVE;          // with MOVE: the move's identifying bits
  uint64_t key = 0;             // the position's Polyglot key
  const char* path = nullptr;   // with NO_FILE: BookPath, valid until the front end names another book
};

// Looks the position up in the book: its heaviest move, or why there is none.
// Prints nothing.
BookProbe ProbeBook(Position& pos, Mailbox& mailbox, int side, Move lastMove);
