// The book reader against small books written here (good and bad files) and
// against a real book built by the polyglot tool from tests/book/data/openings.pgn:
//   polyglot make-book -pgn openings.pgn -bin book.bin -min-game 1
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "common/board_fixture.h"
#include "common/book_fixture.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"
#include "frontend/report.h"
#include "frontend/xboard_thinking.h"
#include "search/search.h"

namespace {

// A scratch directory under /tmp, removed with its files at the end of the test.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    // The array must be writable because mkdtemp replaces the X characters in place; path then
    // keeps its own copy of the finished name.
    char name[] = "/tmp/brenvar-book-XXXXXX";
    path = mkdtemp(name);
  }
  // Runs on an early return from a failed ASSERT or a skip as well, and deletes recursively, which
  // also covers the subdirectory that one test names book.bin.
  ~ScratchDir() { std::filesystem::remove_all(path); }
};

// Replaces what the path held before, so the table test can reuse one file name for each case. The
// stream closes on return, so the bytes are in the file before a probe opens it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// What a probe answered, the move it offers the root (NO_MOVE without one),
// and what the xboard front end prints for it.
struct ProbeResult {
  BookProbe probe;
  Move move;
  std::string output;
};

// The book's line as the root hands it to the front end, printed by the
// xboard front end. The probe itself must print nothing.
ProbeResult Probed(FenPosition& b, Move lastMove) {
  testing::internal::CaptureStdout();
  const BookProbe probe = ProbeBook(b.pos, b.mailbox, b.side, lastMove);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the probe printed";
  const bool hasMove = probe.answer == BookAnswer::MOVE;
  testing::internal::CaptureStdout();
  ShowThinking(nullptr, {ThinkingKind::BOOK, 0, 0, 0, 0, hasMove ? 1 : 0, &probe.move, 1, &probe});
  return {probe, hasMove ? probe.move : NO_MOVE, testing::internal::GetCapturedStdout()};
}

// Probes board with BookFile opened on path (null when path is empty).
ProbeResult ProbeWith(const std::string& path, FenPosition& b, Move lastMove = NO_MOVE) {
  FILE* saved = BookFile;
  BookFile = path.empty() ? nullptr : fopen(path.c_str(), "rb");
  const ProbeResult result = Probed(b, lastMove);
  if (BookFile) fclose(BookFile);
  BookFile = saved;
  return result;
}

// Probes board with the book OpenBook finds in directory (the engine's own
// open, with its 64-bit offsets).
ProbeResult ProbeInDirectory(const std::string& directory, FenPosition& b) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  FILE* saved = BookFile;
  std::filesystem::current_path(directory);
  OpenBook();
  const ProbeResult result = Probed(b, NO_MOVE);
  CloseBook();
  BookFile = saved;
  std::filesystem::current_path(cwd);
  return result;
}

// Compared byte for byte with the probe's output, so the wording and spelling must stay the same
// as the printed message.
std::string NoKeyLine(uint64_t key) { return "# No Scuh Book-KEY: " + std::to_string(key) + "\n"; }

// One small book and the outcome of probing it. The cut is applied to the entry bytes first and
// the tail appended afterwards.
struct BookCase {
  const char* name;
  std::vector<BookEntry> entries;  // keys are offsets from the probed key
  std::string tail;                // bytes after the whole entries
  size_t cut;                      // bytes removed from the end of the file
  const char* expected;            // move text, or nullptr for "no such key", "" for silence
};

// Entries: {key offset, move, weight, learn}.
std::vector<BookEntry> Fill(uint64_t offset, int count, uint16_t move, uint16_t weight) {
  return std::vector<BookEntry>(size_t(count), BookEntry{offset, move, weight, 0});
}

// Concatenates the parts in the order given without sorting, so the caller must list them by
// ascending key.
std::vector<BookEntry> Join(std::initializer_list<std::vector<BookEntry>> parts) {
  std::vector<BookEntry> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Negative offsets as unsigned values: adding them wraps modulo 2^64, so M1 gives key - 1 and M2
// gives key - 2. A sorted book therefore lists M2, M1, 0, 1, although M1 and M2 are the largest
// numbers as written.
const uint64_t M1 = uint64_t(-1), M2 = uint64_t(-2);

// In the 150-entry case the probed key has 99 entries of weight 10, then g1f3 with 20 as the
// hundredth, then 50 of weight 1000. Expecting g1f3 proves both that the hundredth entry is read
// and that the hundred-and-first is not.
const std::vector<BookCase> BOOK_CASES = {
    {"heaviest of three",
     {{M1, Pg("c2c4"), 90, 0}, {0, Pg("e2e4"), 5, 0}, {0, Pg("d2d4"), 40, 0}, {0, Pg("g1f3"), 12, 0},
      {1, Pg("b2b3"), 99, 0}},
     "", 0, "d2d4"},
    {"key at the start of the file",
     {{0, Pg("g1f3"), 3, 0}, {0, Pg("b1c3"), 7, 0}, {1, Pg("e2e4"), 9, 0}, {2, Pg("e2e4"), 9, 0},
      {3, Pg("e2e4"), 9, 0}},
     "", 0, "b1c3"},
    {"key at the end of the file",
     {{M2, Pg("e2e4"), 9, 0}, {M1, Pg("e2e4"), 9, 0}, {0, Pg("e2e4"), 1, 0}, {0, Pg("c2c4"), 2, 0}},
     "", 0, "c2c4"},
    {"a single entry", {{0, Pg("e2e3"), 1, 0}}, "", 0, "e2e3"},
    {"equal heaviest weights: the first in file order",
     {{0, Pg("e2e4"), 3, 0}, {0, Pg("g1f3"), 7, 0}, {0, Pg("b1c3"), 7, 0}, {0, Pg("d2d4"), 7, 0}}, "", 0, "g1f3"},
    {"first 100 of 150 entries",
     Join({Fill(M1, 3, Pg("a2a4"), 500), Fill(0, 99, Pg("d2d4"), 10), Fill(0, 1, Pg("g1f3"), 20),
           Fill(0, 50, Pg("e2e4"), 1000), Fill(1, 2, Pg("h2h4"), 500)}),
     "", 0, "g1f3"},
    {"all weights zero", {{M1, Pg("c2c4"), 9, 0}, {0, Pg("e2e4"), 0, 0}, {0, Pg("d2d4"), 0, 0}}, "", 0, ""},
    {"key absent between others", {{M2, Pg("e2e4"), 1, 0}, {M1, Pg("e2e4"), 1, 0}, {1, Pg("e2e4"), 1, 0}}, "", 0,
     nullptr},
    {"every key below", {{M2, Pg("e2e4"), 1, 0}, {M1, Pg("e2e4"), 1, 0}}, "", 0, nullptr},
    {"every key above", {{1, Pg("e2e4"), 1, 0}, {2, Pg("e2e4"), 1, 0}}, "", 0, nullptr},
    {"empty file", {}, "", 0, nullptr},
    {"shorter than one entry", {}, std::string(10, '\x01'), 0, nullptr},
    {"stray byte after the entries", {{M1, Pg("e2e4"), 1, 0}, {0, Pg("d2d4"), 3, 0}}, "\xff", 0, "d2d4"},
    // The cut entry of the key is the heaviest; it is not a whole entry.
    {"truncated last entry",
     {{M1, Pg("e2e4"), 1, 0}, {0, Pg("e2e4"), 5, 0}, {0, Pg("c2c4"), 900, 0}}, "", 5, "e2e4"},
    // The search assumes ascending keys; here it lands on the first entry.
    {"unsorted file", {{1, Pg("e2e4"), 1, 0}, {0, Pg("d2d4"), 1, 0}, {M1, Pg("c2c4"), 1, 0}}, "", 0, nullptr},
};

TEST(Book, ProbesSmallBooksAndBadFiles) {
  InitBoardTables();
  ScratchDir dir;
  FenPosition b = BoardFromFen(START_FEN);
  const uint64_t key = HashKeyOf(b.pos, b.side, NO_MOVE);
  for (const BookCase& c : BOOK_CASES) {
    std::string bytes;
    for (BookEntry e : c.entries) {
      e.key += key;
      bytes += EntryBytes(e);
    }
    bytes = bytes.substr(0, bytes.size() - c.cut) + c.tail;
    const std::string path = dir.path + "/book.bin";
    WriteFile(path, bytes);
    const ProbeResult r = ProbeWith(path, b);
    if (c.expected == nullptr) {
      EXPECT_EQ(r.probe.answer, BookAnswer::NO_KEY) << c.name;
      EXPECT_EQ(r.probe.key, key) << c.name;
      EXPECT_EQ(r.output, NoKeyLine(key)) << c.name;
      EXPECT_EQ(r.move, NO_MOVE) << c.name;
    } else if (*c.expected == 0) {
      EXPECT_EQ(r.probe.answer, BookAnswer::NO_WEIGHT) << c.name;
      EXPECT_EQ(r.output, "") << c.name;
      EXPECT_EQ(r.move, NO_MOVE) << c.name;
    } else {
      EXPECT_EQ(r.probe.answer, BookAnswer::MOVE) << c.name;
      EXPECT_EQ(r.output, std::string("# Bookmove:move ") + c.expected + "\n") << c.name;
      EXPECT_EQ(r.move, MoveNamed(b, c.expected) & MOVE_ID_MASK) << c.name;
    }
  }
}

TEST(Book, MissingBookMissingKeyAndDirectoryNamedBook) {
  InitBoardTables();
  ScratchDir dir;
  FenPosition b = BoardFromFen(START_FEN);
  const uint64_t key = HashKeyOf(b.pos, b.side, NO_MOVE);
  EXPECT_EQ(key, 0x463b96181691fc9cULL);

  ProbeResult r = ProbeWith("", b);
  EXPECT_EQ(r.probe.answer, BookAnswer::NO_FILE);
  EXPECT_STREQ(r.probe.path, BookPath.c_str());
  EXPECT_EQ(r.output, "# no book.bin found\n");
  EXPECT_EQ(r.move, NO_MOVE);

  // A key with its top bit set is printed as an unsigned number.
  FenPosition e4 = BoardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  WriteFile(dir.path + "/other.bin", EntryBytes({key, Pg("e2e4"), 1, 0}));
  r = ProbeWith(dir.path + "/other.bin", e4);
  EXPECT_EQ(r.probe.answer, BookAnswer::NO_KEY);
  EXPECT_EQ(r.probe.key, 0x823c9b50fd114196ULL);
  EXPECT_EQ(r.output, "# No Scuh Book-KEY: 9384546495678726550\n");  // 0x823c9b50fd114196
  // The same reasons in UCI's comment form.
  const BookProbe noFile = ProbeWith("", b).probe;
  testing::internal::CaptureStdout();
  PrintBookMiss(SPEAK_UCI, r.probe);
  PrintBookMiss(SPEAK_UCI, noFile);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "info string No Scuh Book-KEY: 9384546495678726550\ninfo string no book.bin found\n");

  const std::string sub = dir.path + "/book.bin";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  r = ProbeWith(sub, b);
  EXPECT_EQ(r.output, NoKeyLine(key));
  EXPECT_EQ(r.move, NO_MOVE);
}

// A book larger than 4 GiB (sparse: zero keys first) whose key sits at the
// end: offsets beyond 32 bits, in the 32-bit build too.
TEST(Book, FindsAKeyBeyondFourGibibytes) {
  InitBoardTables();
  ScratchDir dir;
  FenPosition b = BoardFromFen(START_FEN);
  const uint64_t key = HashKeyOf(b.pos, b.side, NO_MOVE);
  const std::string path = dir.path + "/book.bin";
  WriteFile(path, "");
  std::error_code error;
  // Leaves room for exactly three 16-byte entries, so that the finished file is 5 GiB.
  std::filesystem::resize_file(path, (uint64_t(5) << 30) - 48, error);
  if (error) GTEST_SKIP() << "no sparse file: " << error.message();
  {
    // Append mode keeps the zero bytes already there, and the inner scope closes the stream so
    // that the size check and the probe see the entries.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // The neighbouring key has the largest weight, 9; choosing it would show that the probe read
    // past the entries of its own key.
    out << EntryBytes({key, Pg("e2e4"), 2, 0}) << EntryBytes({key, Pg("c2c4"), 7, 0})
        << EntryBytes({key + 1, Pg("d2d4"), 9, 0});
  }
  ASSERT_EQ(std::filesystem::file_size(path), uint64_t(5) << 30);
  EXPECT_EQ(ProbeInDirectory(dir.path, b).output, "# Bookmove:move c2c4\n");
}

TEST(Book, OpenBookReadsBookBinOfTheWorkingDirectory) {
  ScratchDir with, without;
  // Every byte of the key differs, and so do the bytes within each other field, so a wrong byte
  // order or field offset changes a value checked below.
  WriteFile(with.path + "/book.bin", EntryBytes({0x0102030405060708ULL, 0x1234, 0xabcd, 0xdeadbeef}));
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  FILE* saved = BookFile;

  ASSERT_EQ(chdir(without.path.c_str()), 0);
  OpenBook();
  EXPECT_EQ(BookFile, nullptr);

  ASSERT_EQ(chdir(with.path.c_str()), 0);
  OpenBook();
  ASSERT_NE(BookFile, nullptr);
  BookEntry e{};
  EXPECT_TRUE(ReadBookEntry(BookFile, e));
  EXPECT_EQ(e.key, 0x0102030405060708ULL);
  EXPECT_EQ(e.move, 0x1234);
  EXPECT_EQ(e.weight, 0xabcd);
  EXPECT_EQ(e.learn, 0xdeadbeefU);
  EXPECT_FALSE(ReadBookEntry(BookFile, e));  // the file ends
  CloseBook();
  EXPECT_EQ(BookFile, nullptr);

  // The handle and the working directory are restored before the two scratch directories are
  // removed on return.
  BookFile = saved;
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(Book, ReadBookEntryFailsOnAShortRecordAndKeepsUnreadFields) {
  ScratchDir dir;
  const std::string path = dir.path + "/short.bin";
  // Nine bytes hold the whole key and one byte of the move, so the read ends before weight and
  // learn, which must keep their initial 7. The contents of key and move are not checked.
  WriteFile(path, EntryBytes({0x1111111111111111ULL, 0x2222, 0x3333, 0x44444444}).substr(0, 9));
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  BookEntry e{7, 7, 7, 7};
  EXPECT_FALSE(ReadBookEntry(f, e));
  EXPECT_EQ(e.weight, 7);
  EXPECT_EQ(e.learn, 7U);
  fclose(f);
}

struct DecodeCase {
  const char* fen;
  uint16_t polyglotMove;
  const char* text;  // the generated move it must equal
};

// Polyglot writes castling as the king moving onto its own rook, so e1h1 must become e1g1. The
// a1a8 row is an ordinary rook capture that must stay as it is, and promotion code 4 means a
// queen.
const DecodeCase DECODE_CASES[] = {
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", Pg("e1h1"), "e1g1"},
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", Pg("e1a1"), "e1c1"},
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -", Pg("e8h8"), "e8g8"},
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -", Pg("e8a8"), "e8c8"},
    {"r6k/8/8/8/8/8/8/R5K1 w - -", Pg("a1a8"), "a1a8"},
    {"1r5k/P7/8/8/8/8/8/K7 w - -", Pg("a7a8", 4), "a7a8q"},
    {"1r5k/P7/8/8/8/8/8/K7 w - -", Pg("a7b8", 4), "a7b8q"},
    {"7k/8/8/8/8/8/p7/7K b - -", Pg("a2a1", 4), "a2a1q"},
};

TEST(Book, DecodesCastlingPromotionsAndCaptures) {
  InitBoardTables();
  for (const DecodeCase& c : DECODE_CASES) {
    FenPosition b = BoardFromFen(c.fen);
    const Move generated = MoveNamed(b, c.text);
    ASSERT_NE(generated, NO_MOVE) << c.text;
    EXPECT_TRUE(SameMove(BookMoveToMove(b.pos, b.mailbox, c.polyglotMove), generated)) << c.fen << " " << c.text;
  }
  FenPosition b = BoardFromFen("1r5k/P7/8/8/8/8/8/K7 w - -");
  // Zero encodes a1 to a1, where the white king stands in this position, and must decode to no
  // move.
  EXPECT_EQ(BookMoveToMove(b.pos, b.mailbox, 0), NO_MOVE);
  // The generator lists promotions to queens only, so underpromotions have no generated move to
  // compare with and their fields are checked one by one.
  const Move knight = BookMoveToMove(b.pos, b.mailbox, Pg("a7b8", 1));
  EXPECT_EQ(MovePiece(knight), PAWN);
  EXPECT_EQ(MoveNewpiece(knight), KNIGHT);
  EXPECT_EQ(MoveCaptured(knight), ROOK);
  EXPECT_EQ(MoveNewpiece(BookMoveToMove(b.pos, b.mailbox, Pg("a7a8", 3))), ROOK);
  EXPECT_EQ(MoveNewpiece(BookMoveToMove(b.pos, b.mailbox, Pg("a7a8", 2))), BISHOP);

  // The castling entry through the whole probe.
  ScratchDir dir;
  FenPosition castle = BoardFromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -");
  const uint64_t key = HashKeyOf(castle.pos, castle.side, NO_MOVE);
  // Both entries castle, so the heavier e1h1 must win and be printed as the king's own move, e1g1.
  WriteFile(dir.path + "/book.bin", EntryBytes({key, Pg("e1h1"), 3, 0}) + EntryBytes({key, Pg("e1a1"), 2, 0}));
  const ProbeResult r = ProbeWith(dir.path + "/book.bin", castle);
  EXPECT_EQ(r.output, "# Bookmove:move e1g1\n");
  EXPECT_EQ(r.move, MoveNamed(castle, "e1g1") & MOVE_ID_MASK);
}

// An independent reading of a Polyglot file: every entry, in file order.
std::vector<BookEntry> ReadWholeBook(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<BookEntry> entries;
  // Stops before an incomplete last record. The learn bytes, 12 to 15 of each record, are skipped
  // and stay zero.
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    // Going through uint8_t stops a byte such as 0xff from being sign-extended, which would fill
    // the upper bits of the key with ones.
    auto byte = [&](size_t i) { return uint64_t(uint8_t(bytes[at + i])); };
    BookEntry e{};
    for (size_t i = 0; i < 8; ++i) e.key = e.key << 8 | byte(i);
    e.move = uint16_t(byte(8) << 8 | byte(9));
    e.weight = uint16_t(byte(10) << 8 | byte(11));
    entries.push_back(e);
  }
  return entries;
}

// Coordinate text of a Polyglot move on board, castling written as the king's move.
std::string PolyglotText(const FenPosition& b, uint16_t m) {
  // The target square is in bits 0 to 5, the origin in bits 6 to 11 and the promotion in bits 12
  // to 14. For e2e4 the value is 12 * 64 + 28 = 796, which splits back into 12 and 28.
  int to = m & 63;
  const int from = (m >> 6) & 63;
  // From e1, square 4, a target of 7 becomes 6 (g1) and a target of 0 becomes 2 (c1). An ordinary
  // king step changes the square number by 1, 7, 8 or 9, so it cannot be taken for castling.
  if (b.mailbox[from] == KING && (to == from + 3 || to == from - 4)) to = to > from ? from + 2 : from - 2;
  std::string text = {char('a' + from % 8), char('1' + from / 8), char('a' + to % 8), char('1' + to / 8)};
  const int promotion = (m >> 12) & 7;
  if (promotion) text += "nbrq"[promotion - 1];
  return text;
}

// State shared by the whole recursion. The book is held by reference and must outlive the walk;
// checked counts only positions that have entries.
struct BookWalk {
  const std::vector<BookEntry>& book;
  std::set<uint64_t> seen;
  int checked = 0;
};

// Visits every position reachable through book moves and checks the probe
// plays one of the heaviest moves the book holds there.
void WalkBook(BookWalk& walk, const std::string& path, FenPosition& b, Move lastMove, int ply) {
  const uint64_t key = HashKeyOf(b.pos, b.side, lastMove);
  // The seen set stops transpositions and repetitions from being walked again, and the ply limit
  // bounds the depth of the recursion.
  if (!walk.seen.insert(key).second || ply > 40) return;
  std::vector<BookEntry> entries;
  // Starts below the smallest possible weight, so an entry of weight zero still counts as the
  // heaviest when nothing exceeds it.
  int heaviest = -1;
  for (const BookEntry& e : walk.book)
    if (e.key == key) {
      entries.push_back(e);
      heaviest = std::max(heaviest, int(e.weight));
    }
  const ProbeResult r = ProbeWith(path, b, lastMove);
  if (entries.empty()) {
    EXPECT_EQ(r.output, NoKeyLine(key));
    return;
  }
  // Several moves may share the top weight, so any of them is accepted here; the order among
  // equals is tested by the small books.
  std::set<std::string> best;
  for (const BookEntry& e : entries)
    if (e.weight == heaviest) best.insert("# Bookmove:move " + PolyglotText(b, e.move) + "\n");
  EXPECT_TRUE(best.count(r.output)) << r.output << " at ply " << ply;
  ++walk.checked;

  for (const BookEntry& e : entries) {
    const Move move = MoveNamed(b, PolyglotText(b, e.move), lastMove);
    ASSERT_NE(move, NO_MOVE) << PolyglotText(b, e.move);
    // The stored key can be left alone because each visit computes its key afresh with HashKeyOf.
    MakeMove(b.pos, b.mailbox, move, b.side, WITHOUT_KEY, lastMove);
    b.side ^= 1;
    WalkBook(walk, path, b, move, ply + 1);
    // MakeMove and UnmakeMove both take the side that moved, so the side is flipped back before
    // the move is undone.
    b.side ^= 1;
    UnmakeMove(b.pos, b.mailbox, move, b.side, WITHOUT_KEY, 0);
  }
}

TEST(Book, PlaysTheHeaviestMoveOfARealPolyglotBook) {
  InitBoardTables();
  // Built from the source directory, so the test finds its book whatever the working directory is.
  const std::string path = std::string(BRENVAR_SOURCE_DIR) + "/tests/book/data/book.bin";
  const std::vector<BookEntry> book = ReadWholeBook(path);
  ASSERT_FALSE(book.empty());
  FenPosition b = BoardFromFen(START_FEN);
  EXPECT_EQ(ProbeWith(path, b).output, "# Bookmove:move e2e4\n");
  BookWalk walk{book, {}, 0};
  WalkBook(walk, path, b, NO_MOVE, 0);
  // Guards against a walk that ends early and passes after checking almost nothing.
  EXPECT_GT(walk.checked, 100);
}

}  // namespace
