// Polyglot opening book: "book.bin" in the working directory, or the file
// the front end names, read only.
#pragma once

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
// The heaviest book move of the position (identifying bits only), or NO_MOVE.
// Prints the book's comment lines.
Move ProbeBook(Position& pos, Mailbox& mailbox, int side, Move lastMove);
