// Polyglot opening book: binary search of the book file for the position's key,
// the heaviest of its entries decoded into a Move.

// 64-bit file offsets in the 32-bit build too (fseeko/ftello on off_t), one of
// the build differences listed in board/build.h; this must come before any
// system header.
#if !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "book/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

#include "board/hash.h"

static_assert(sizeof(off_t) == 8, "book offsets must be 64-bit in every build");

FILE* BookFile = nullptr;
std::string BookPath = "book.bin";

namespace {

constexpr int ENTRY_BYTES = 16;

// Reads the entry with index `index`; false when the seek or the read fails.
bool ReadEntryAt(FILE* file, off_t index, BookEntry& entry) {
  if (fseeko(file, index * ENTRY_BYTES, SEEK_SET) != 0) return false;
  return ReadBookEntry(file, entry);
}

// The number of whole 16-byte entries in the file; a partial record at the
// end is not an entry. 0 when the length cannot be found.
off_t EntryCount(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t length = ftello(file);
  return length < 0 ? 0 : length / ENTRY_BYTES;
}

// Index of the first entry whose key is not below key, or of the last entry
// when every key is below it; -1 when the file holds no readable entry.
// Reads the candidate into `found`.
off_t FindCandidate(FILE* file, uint64_t key, BookEntry& found) {
  const off_t count = EntryCount(file);
  if (count == 0) return -1;
  off_t last = count - 1;
  if (!ReadEntryAt(file, last, found)) return -1;
  off_t candidate = last;
  off_t lo = -1, hi = last;
  while (hi - lo != 1) {
    const off_t mid = (lo + hi) / 2;
    BookEntry entry;
    if (!ReadEntryAt(file, mid, entry)) return -1;
    if (key > entry.key) {
      lo = mid;
    } else {
      found = entry;
      candidate = hi = mid;
    }
  }
  return candidate;
}

// The heaviest of the candidate and the entries right after it that share
// its key, at most BOOK_MAX_ENTRIES of them read; among equal weights the
// first in file order.
BookEntry HeaviestEntry(FILE* file, off_t candidate, const BookEntry& first) {
  BookEntry heaviest = first;
  if (fseeko(file, (candidate + 1) * ENTRY_BYTES, SEEK_SET) != 0) return heaviest;
  BookEntry entry;
  for (int read = 1; read < BOOK_MAX_ENTRIES && ReadBookEntry(file, entry) && entry.key == first.key; ++read) {
    if (entry.weight > heaviest.weight) heaviest = entry;
  }
  return heaviest;
}

// Reads one byte for ReadBookEntry; false at the end of the file or on an error.
bool ReadByte(FILE* file, uint64_t& value) {
  const int c = fgetc(file);
  if (c == EOF) return false;
  value = value << 8 | uint64_t(c);
  return true;
}

}  // namespace

// The book is opened at start-up, and again whenever the front end names
// another file; a missing file leaves BookFile null, and so does anything but
// a regular file. The open cannot block (a FIFO without a writer would hold
// start-up before the banner): it is non-blocking, and the file is taken only
// once it has proved to be a regular one.
bool OpenBookAt(const std::string& path) {
  CloseBook();
  BookPath = path;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      (BookFile = fdopen(fd, "rb")) == nullptr) {
    close(fd);
    return false;
  }
  return true;
}

// Start-up's book: book.bin in the working directory, silently absent.
void OpenBook() { OpenBookAt("book.bin"); }

// Closes the book at the end of the console test commands.
void CloseBook() {
  if (BookFile) fclose(BookFile);
  BookFile = nullptr;
}

// Big-endian fields read byte by byte; a field is only written once all its
// bytes have arrived, so a short read leaves the unread fields untouched.
bool ReadBookEntry(FILE* file, BookEntry& entry) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    if (!ReadByte(file, value)) return false;
  entry.key = value;
  value = 0;
  for (int i = 0; i < 2; ++i)
    if (!ReadByte(file, value)) return false;
  entry.move = uint16_t(value);
  value = 0;
  for (int i = 0; i < 2; ++i)
    if (!ReadByte(file, value)) return false;
  entry.weight = uint16_t(value);
  value = 0;
  for (int i = 0; i < 4; ++i)
    if (!ReadByte(file, value)) return false;
  entry.learn = uint32_t(value);
  return true;
}

// Decodes the Polyglot move for this position: king-takes-rook castling
// becomes the engine's castling Move, promotion codes become piece codes.
Move BookMoveToMove(const Position& pos, const Mailbox& mailbox, uint16_t polyglotMove) {
  if (polyglotMove == 0) return NO_MOVE;
  const int to = polyglotMove & 63;
  const int from = (polyglotMove >> 6) & 63;
  const int promotion = (polyglotMove >> 12) & 7;
  const uint64_t piece = mailbox[from];
  const int distance = to > from ? to - from : from - to;
  if (piece == KING && (distance == 3 || distance == 4)) {
    // e1h1 -> e1g1, e1a1 -> e1c1, e8h8 -> e8g8, e8a8 -> e8c8.
    const int target = to > from ? from + 2 : from - 2;
    return PackMove(from, target, target, KING, KING, EMPTY, pos[CASTLE_RIGHTS]);
  }
  uint64_t newpiece = piece;
  if (piece == PAWN && promotion != 0) newpiece = promotion <= 4 ? uint64_t(KNIGHT + promotion - 1) : uint64_t(EMPTY);
  return PackMove(from, to, to, piece, newpiece, mailbox[to], pos[CASTLE_RIGHTS]);
}

// Looks the position up in the book: the heaviest of its entries when it
// weighs anything, else the reason there is no move, for the front end to say.
BookProbe ProbeBook(Position& pos, Mailbox& mailbox, int side, Move lastMove) {
  BookProbe probe;
  probe.key = HashKeyOf(pos, side, lastMove);
  if (!BookFile) {
    probe.answer = BookAnswer::NO_FILE;
    probe.path = BookPath.c_str();
    return probe;
  }
  clearerr(BookFile);
  BookEntry first{};
  const off_t candidate = FindCandidate(BookFile, probe.key, first);
  if (candidate < 0 || first.key != probe.key) {
    probe.answer = BookAnswer::NO_KEY;
    return probe;
  }
  const BookEntry heaviest = HeaviestEntry(BookFile, candidate, first);
  if (heaviest.weight == 0) {
    probe.answer = BookAnswer::NO_WEIGHT;
    return probe;
  }
  probe.answer = BookAnswer::MOVE;
  probe.move = BookMoveToMove(pos, mailbox, heaviest.move) & MOVE_ID_MASK;
  return probe;
}
