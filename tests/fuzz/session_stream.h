// Shared by the whole-session fuzz targets (fuzz_xboard_session.cpp,
// fuzz_uci_session.cpp): one input is one run of the engine's real command
// loop, fed through a pipe that the loop reads with InputFrom, from the
// records the engine starts with (a fresh session record, and the globals
// put back by ResetSession), and its output checked. A writer thread
// writes the input in chunks whose sizes and pauses come from the input
// itself, so lines arrive while searches run, reads come back short, the
// read end may be non-blocking, a signal without SA_RESTART makes poll and
// read fail with EINTR, and long runs of one byte fill the buffer.
//
// Layout of an input:
//   byte 0     flags: 1 the read end is O_NONBLOCK, as a parent may leave
//              it (the engine polls before each read, so a read answering
//              EAGAIN is rare), 2 the writer interrupts the loop with a
//              signal now and then, 4 the writer pauses between chunks,
//              8 chunks may be large (up to 4 KiB), 16 the writer writes
//              a line at a time, and after each waits until the engine has
//              started a search or a wait for input (so that the next line
//              arrives during the search, analysis or pondering that the
//              line before started, rather than before it), as long as its
//              budget of such waits lasts
//   bytes 1-2  the seed of the writer's chunk sizes, pauses and signals
//   the rest   the bytes the engine reads, except that the first
//              0xFE 0xFF N C stands for (N + 1) * 512 copies of the byte C
//              (a full buffer, a line over 65,535 bytes, from a small
//              input), or N + 1 line ends for C = '\n'. Everything is cut
//              at STREAM_LIMIT bytes. Runs are kept rare and short because
//              each line costs time in proportion to the bytes waiting
//              behind it (the buffer is moved to the front at each read,
//              and behind each line a search answers), and a 255-byte word
//              costs a coverage callback at each of its bytes.
//
// What a session checks (a failure prints the lines as the engine got them
// and the end of its output, then aborts, so the fuzzer keeps the input):
//   - every "ping N" before the line that ends the session gets its
//     "pong N", in order, and in UCI every "isready" its "readyok" and every
//     "go" exactly one "bestmove";
//   - while the input stays open: once the engine has read every byte and
//     waits for more, each whole line among them that asks for an answer
//     ("ping", "isready") has had it, and a "quit" among them has ended the
//     session (the writer keeps its end open until then, so that a deaf
//     engine cannot be rescued by the end of input);
//   - in xboard, one "move" line for each turn the engine was given (a
//     "usermove" or "go" the command loop took, or the pondered reply):
//     never a second move for one turn;
//   - a search never starts while another runs.
//
// With FUZZ_SHOW_OUTPUT set in the environment, a session prints its lines
// and what the engine wrote to standard error (fuzz.sh's report of a
// finding, whatever failed).
//
// The loops end the process with std::exit. The targets are linked with
// --wrap options (the wraps are at the end of this file) so that, without
// any change to the engine:
//   - exit during a session throws SessionEnded, caught around the loop;
//   - RootSearch runs at most SEARCH_DEPTH_CAP plies and SEARCH_NODE_CAP
//     nodes, enough for the search to hear its input a few times;
//   - a strength level holds its move at most HOLD_CAP_MS (ThinkAtLevel
//     gets the move's time capped), and its random choice starts from the
//     same seed in every session (TimeOfDayMs, its only reader, is fixed);
//   - every table is 1 MB, whatever size was asked for (TTAllocate,
//     TTAllocateSize and TTResize are wrapped: TTAllocate calls
//     TTAllocateSize inside tt.cpp, where the wrap does not reach), and
//     TTClear is one memset;
//   - "perft" and "test", which run long and then end the process, end the
//     session at once;
//   - poll, TakeLine and AwaitLines report to the checks.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "board/attacks.h"
#include "board/types.h"
#include "book/book.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "frontend/xboard_session.h"
#include "frontend/input.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"
#include "session_records.h"

// How a session of the fuzz targets ends: the loop called exit.
struct SessionEnded {
  int status;
};

namespace {

// Under the sanitizers and the coverage counters the search runs at about a
// million nodes a second, and hears its input at most once a millisecond:
// 6,000 nodes (a few milliseconds) let it hear a line that arrives while it
// runs, a few times. A search
// that hears nothing (the benchmark's thirteen, each after a table of its
// own) stops at its first node.
constexpr int SEARCH_DEPTH_CAP = 6;
constexpr uint32_t SEARCH_NODE_CAP = 6000, UNHEARD_NODE_CAP = 1;
constexpr int TABLE_MB = 1;
// A strength level holds its move for the time the clock gives it, which
// an input's clock can make hours.
constexpr int64_t HOLD_CAP_MS = 2;
// The strength levels' choice is seeded from the time of day: a fixed one.
constexpr int64_t FIXED_TIME_OF_DAY_MS = 1;
// The most bytes one input expands to (a full buffer and a little more), the
// number of runs it may hold, the most the writer pauses in all, and the
// most it waits for the engine to search in all.
constexpr size_t STREAM_LIMIT = 70000, RUN_LIMIT = 1;
constexpr int64_t PAUSE_BUDGET_US = 600, SYNC_BUDGET_US = 50000;
// The xboard loop's line limit (a longer line arrives as several), and UCI's
// (a longer line is refused whole).
constexpr size_t XBOARD_LINE_LIMIT = 255, UCI_LINE_LIMIT = INPUT_BUFFER_SIZE - 1;

constexpr uint8_t FLAG_NONBLOCK = 1, FLAG_SIGNALS = 2, FLAG_PAUSES = 4, FLAG_LARGE_CHUNKS = 8, FLAG_SYNC = 16;
constexpr size_t HEADER_SIZE = 3;

// The session runs on this thread while SessionRunning is set; exit called
// there then ends the session instead of the process.
pthread_t SessionThread;
std::atomic<bool> SessionRunning{false};
// The read end of the session's pipe.
int SessionFd = -1;

// The writer thread lives as long as the process (a thread a session would
// cost more than most sessions): WriterStart hands it a session's pipe, and
// it posts WriterDone when it has written all it could and closed the pipe.
// Once it has written everything (WriterFinished) it keeps the pipe open
// until MayClose: the engine has read it all and waits for more, or the
// session has ended.
sem_t WriterStart, WriterDone;
int WriterFd = -1;
uint8_t WriterFlags = 0;
uint32_t WriterSeed = 0;
std::atomic<bool> WriterFinished{false};
std::mutex CloseMutex;
std::condition_variable CloseWake;
bool MayClose = false;
// For the writer's waits: a count of the searches the engine has started
// and of the waits for input (polls that may block) it has begun.
std::atomic<uint32_t> EngineEvents{0};

// The bytes of the current input as the engine is to read them.
std::array<char, STREAM_LIMIT> Stream{};
size_t StreamSize = 0;

// ---------------------------------------------------------------------------
// The records, put back before each session.

// TTClear as one memset (all-zero bytes are the empty slot): the loop of
// tt.cpp, with a coverage counter at each of its 32,768 steps, would cost a
// session more than its searches.
void ClearTable() { std::memset(static_cast<void*>(TTSlots), 0, TTEntryCount() * sizeof(TTSlot)); }

// Every global record a session can change, by source. The protocols' own
// records (XboardSession with its game, and the Session that UCI shares) are
// made fresh for each session by the targets, as main makes them. Not here: the table
// itself (always the small one, emptied by ResetSession; HashMemoryMB is
// here), the open book (ResetSession reopens it), and the process clock's
// start. The search keeps nothing between searches but NodeCount and the
// table; each search's own state lives on its stack.
auto SessionRecords() {
  return std::tie(
      // board/types.cpp, search/tt.cpp
      NodeCount, HashMemoryMB,
      // book/book.cpp (BookFile is closed and opened again)
      BookPath);
}

template <typename... T>
std::tuple<std::remove_cvref_t<T>...> ValuesOf(const std::tuple<T&...>&);
using RecordValues = decltype(ValuesOf(SessionRecords()));
// The records' values before the first session.
RecordValues StartValues;

// Keeps the records' values from before any session.
void SaveStartRecords() { StartValues = SessionRecords(); }

// The one reset: every global record back as it was before the first
// session, a fresh input record (InputFrom then hands it the session's
// pipe), the book opened again from the working directory as at start-up,
// and an empty table.
void ResetSession() {
  SessionRecords() = StartValues;
  records::FreshInputBuffer();
  CloseBook();
  OpenBook();
  ClearTable();
}

// ---------------------------------------------------------------------------
// The lines as the engine reads them, and what they ask for.

enum class LineKind : uint8_t { OTHER, PING, GO, USERMOVE, ISREADY, ENDS };
struct ModelLine {
  size_t from = 0, end = 0;  // in Stream
  bool complete = true;      // a line before the end of input arrives (else only the end of input makes it one)
  bool uci = false;          // read by the UCI loop
  LineKind kind = LineKind::OTHER;
  std::string pong;          // for a ping: the answer
};
std::vector<ModelLine> Lines;
size_t EndLine = 0;  // the line that ends the session ("quit", "perft", "test"), or Lines.size()

// An xboard line as RunCommand reads it: its CommandText, its first word.
LineKind XboardKind(std::string_view line, std::string& pong) {
  line = CommandText(line);
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  if (word.find("protover") != std::string_view::npos) return LineKind::OTHER;
  if (word == "quit" || word == "perft" || word == "test") return LineKind::ENDS;
  if (word == "go") return LineKind::GO;
  if (word == "ping") {
    std::string_view after = line;
    std::string_view number;
    if (TakeLiteral(after, "ping")) number = TakeWord(after);
    pong = "pong";
    if (!number.empty()) pong.append(" ").append(number);
    return LineKind::PING;
  }
  if (word.find("usermove") != std::string_view::npos) return LineKind::USERMOVE;
  return LineKind::OTHER;
}

// A UCI line as RunUciCommand reads it.
LineKind UciKind(std::string_view line) {
  line = CommandText(line);
  const std::string_view word = TakeWord(line);
  if (word == "quit") return LineKind::ENDS;
  if (word == "go") return LineKind::GO;
  if (word == "isready") return LineKind::ISREADY;
  return LineKind::OTHER;
}

// Cuts Stream into lines as input.cpp does under each loop's limit: the
// xboard loop (which a first line "uci" turns into the UCI loop for good)
// or, for the UCI target, the UCI loop from the start.
void ReadModel(bool uciFromStart) {
  Lines.clear();
  EndLine = SIZE_MAX;
  bool uci = uciFromStart, first = !uciFromStart;
  for (size_t at = 0; at < StreamSize;) {
    const size_t limit = uci ? UCI_LINE_LIMIT : XBOARD_LINE_LIMIT, waiting = StreamSize - at;
    const char* const start = Stream.data() + at;
    const void* nl = std::memchr(start, '\n', std::min(waiting, limit));
    ModelLine line;
    line.from = at;
    line.uci = uci;
    bool refused = false;
    if (nl != nullptr) {
      line.end = size_t(static_cast<const char*>(nl) - Stream.data()) + 1;
    } else if (waiting >= limit && !uci) {
      line.end = at + limit;
    } else if (waiting >= limit) {
      refused = true;  // dropped up to its line end, wherever that is
      const void* far = std::memchr(start, '\n', waiting);
      line.end = far ? size_t(static_cast<const char*>(far) - Stream.data()) + 1 : StreamSize;
    } else {
      line.end = StreamSize;
      line.complete = false;
    }
    const std::string_view text(start, line.end - at);
    if (!refused) line.kind = uci ? UciKind(text) : XboardKind(text, line.pong);
    if (first) {
      std::string_view rest = CommandText(text);
      const std::string_view word = TakeWord(rest);
      if (word == "uci") {
        uci = true;
        line.kind = LineKind::OTHER;
      }
      first = word.empty();
    }
    if (line.kind == LineKind::ENDS && EndLine == SIZE_MAX) EndLine = Lines.size();
    Lines.push_back(std::move(line));
    at = Lines.back().end;
  }
  if (EndLine == SIZE_MAX) EndLine = Lines.size();
}

// ---------------------------------------------------------------------------
// The engine's output, kept, and the checks.

std::string Output;
size_t OutputScanned = 0;  // Output before this has been looked at line by line
// The engine has been given a turn and has not yet moved in it (xboard).
bool TurnGiven = false;
// RootSearch calls running.
int SearchesRunning = 0;
// The check made once the engine waits for more input that only the end of input can bring.
bool IdleChecked = false;

// The text of a byte string, readable: printable ASCII as it is, the rest as
// \n, \t, \r or \xNN; at most `most` bytes of it.
std::string Readable(std::string_view text, size_t most) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < most; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (c >= 32 && c < 127) out += char(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (text.size() > most) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// The session's lines as the engine gets them, to standard error.
void PrintLines() {
  std::fprintf(stderr, "---- the lines, as the engine got them (%zu bytes, writer flags %u):\n", StreamSize,
               unsigned(WriterFlags));
  for (size_t i = 0; i < Lines.size() && i < 300; ++i) {
    const ModelLine& line = Lines[i];
    const std::string_view text(Stream.data() + line.from, line.end - line.from);
    std::fprintf(stderr, "%4zu %s%s %s\n", i + 1, line.uci ? "uci" : "xb ", line.complete ? "" : " (at the end)",
                 Readable(text, 160).c_str());
  }
  if (Lines.size() > 300) std::fprintf(stderr, "     ... %zu lines in all\n", Lines.size());
}

// A check failed: what, the lines as the engine got them, the end of the
// output; then the process aborts and the fuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "\n==== session check failed: %s\n", what.c_str());
  PrintLines();
  std::vector<std::string_view> out;
  for (size_t at = 0; at < Output.size();) {
    const size_t nl = std::min(Output.find('\n', at), Output.size());
    out.emplace_back(Output.data() + at, nl - at);
    at = nl + 1;
  }
  const size_t shown = std::min<size_t>(out.size(), 60);
  std::fprintf(stderr, "---- the last %zu of %zu output lines:\n", shown, out.size());
  for (size_t i = out.size() - shown; i < out.size(); ++i) std::fprintf(stderr, "  %s\n", Readable(out[i], 160).c_str());
  std::fprintf(stderr, "====\n");
  std::abort();
}

// An output line without the console prompts before it.
std::string_view WithoutPrompts(std::string_view line) {
  while (line.substr(0, 2) == "> ") line.remove_prefix(2);
  return line;
}

// Each whole output line as it comes: a "move" line takes the turn it
// answers, and there must be one (only xboard prints such lines).
void ScanOutput() {
  for (;;) {
    const size_t nl = Output.find('\n', OutputScanned);
    if (nl == std::string::npos) return;
    const std::string_view line = WithoutPrompts(std::string_view(Output).substr(OutputScanned, nl - OutputScanned));
    OutputScanned = nl + 1;
    if (line.substr(0, 5) == "move ") {
      if (!TurnGiven) Fail("a second move for one turn: \"" + std::string(line) + "\"");
      TurnGiven = false;
    }
  }
}

// The engine was given a turn: what it printed before belongs to the turns before.
void GiveTurn() {
  std::fflush(stdout);
  TurnGiven = true;
}

// The answers in the output so far: the pong lines in order, the readyok and bestmove lines.
struct Answers {
  std::vector<std::string> pongs;
  size_t readyoks = 0, bestmoves = 0;
};
Answers AnswersGiven() {
  Answers answers;
  for (size_t at = 0; at < Output.size();) {
    const size_t nl = Output.find('\n', at);
    if (nl == std::string::npos) break;
    std::string_view line = WithoutPrompts(std::string_view(Output).substr(at, nl - at));
    at = nl + 1;
    std::string_view rest = line;
    const std::string_view word = TakeWord(rest);
    if (word == "pong") answers.pongs.emplace_back(line);
    if (line == "readyok") ++answers.readyoks;
    if (word == "bestmove") ++answers.bestmoves;
  }
  return answers;
}

// The answers owed for the lines before the session's end (only those that
// are lines before the end of input, when `completeOnly`) against those given.
// At the session's end a "bestmove" is owed to every "go"; while the input is
// open, not (a "go infinite" holds it).
void CheckAnswers(bool completeOnly) {
  std::fflush(stdout);
  const Answers given = AnswersGiven();
  Answers owed;
  size_t gos = 0;
  for (size_t i = 0; i < EndLine; ++i) {
    const ModelLine& line = Lines[i];
    if (completeOnly && !line.complete) continue;
    if (line.kind == LineKind::PING && !line.uci) owed.pongs.push_back(line.pong);
    if (line.kind == LineKind::ISREADY && line.uci) ++owed.readyoks;
    if (line.kind == LineKind::GO && line.uci) ++gos;
  }
  const char* const when = completeOnly ? " while the input is open and read" : "";
  if (given.pongs != owed.pongs) {
    std::string what = "pongs given ";
    for (const std::string& pong : given.pongs) what += "[" + Readable(pong, 40) + "]";
    what += ", owed ";
    for (const std::string& pong : owed.pongs) what += "[" + Readable(pong, 40) + "]";
    Fail(what + when);
  }
  if (given.readyoks != owed.readyoks) {
    Fail(std::to_string(given.readyoks) + " readyok for " + std::to_string(owed.readyoks) + " isready" + when);
  }
  if (!completeOnly && given.bestmoves != gos) {
    Fail(std::to_string(given.bestmoves) + " bestmove for " + std::to_string(gos) + " go");
  }
  if (completeOnly && EndLine < Lines.size() && Lines[EndLine].complete) {
    Fail("line " + std::to_string(EndLine + 1) + " ends the session, but the engine waits for more input");
  }
}

// The engine is about to wait for input without a time limit. Once the
// writer has written everything and the engine has read it all, only the
// end of input could come: the answers owed to the whole lines are checked,
// and the writer may close its end.
void EngineWaitsForInput(int fd) {
  if (IdleChecked || fd != SessionFd || !WriterFinished) return;
  int unread = 0;
  if (ioctl(fd, FIONREAD, &unread) != 0 || unread > 0) return;
  IdleChecked = true;
  CheckAnswers(true);
  {
    std::lock_guard<std::mutex> lock(CloseMutex);
    MayClose = true;
  }
  CloseWake.notify_one();
}

// ---------------------------------------------------------------------------
// The process, the writer and the session.

// The signal that interrupts the loop's poll and read (SIGRTMIN is not a
// constant; libFuzzer keeps SIGALRM and SIGUSR1/2 for itself).
int InterruptSignal() { return SIGRTMIN + 2; }
// Its handler: the interruption is all it is for.
void IgnoreInterrupt(int) {}

void WriterThread();

// The engine's output, kept for the checks.
ssize_t KeepOutput(void*, const char* bytes, size_t size) {
  Output.append(bytes, size);
  ScanOutput();
  return ssize_t(size);
}

// Once per process: the engine's start-up as main has it (its tables,
// the small table, unbuffered output, which here is kept for the checks),
// the interrupt installed without SA_RESTART, a closed pipe reported to the
// writer as EPIPE rather than by SIGPIPE, and the writer thread started.
// The book is opened by each session's reset.
void StartProcess() {
  InitBoardTables();
  TTAllocate();
  stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, KeepOutput, nullptr, nullptr});
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  struct sigaction action {};
  action.sa_handler = IgnoreInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(InterruptSignal(), &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  SaveStartRecords();
  Output.reserve(1 << 20);
  Lines.reserve(4096);
  sem_init(&WriterStart, 0, 0);
  sem_init(&WriterDone, 0, 0);
  std::thread(WriterThread).detach();
}

// The input's text with its runs expanded, into Stream.
void ExpandStream(const uint8_t* data, size_t size) {
  StreamSize = 0;
  size_t runs = 0;
  for (size_t i = 0; i < size && StreamSize < STREAM_LIMIT;) {
    if (data[i] == 0xFE && i + 3 < size && data[i + 1] == 0xFF && runs < RUN_LIMIT) {
      const size_t times = data[i + 3] == '\n' ? 1 : 512;
      const size_t count = std::min((size_t(data[i + 2]) + 1) * times, STREAM_LIMIT - StreamSize);
      std::memset(Stream.data() + StreamSize, data[i + 3], count);
      StreamSize += count;
      ++runs;
      i += 4;
    } else {
      Stream[StreamSize++] = char(data[i++]);
    }
  }
}

// The writer's schedule, a xorshift generator seeded by the input.
uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Waits, within what is left of the budget, until the engine starts a
// search or a wait for input after `seen` of them (or the session has ended).
void AwaitEngineEvent(uint32_t seen, int64_t& budgetUs) {
  while (budgetUs > 0 && SessionRunning && EngineEvents == seen) {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    budgetUs -= 20;
  }
}

// The writer thread: Stream in chunks to `fd`, then, once the engine has
// read it all and waits for more (or the session has ended), the end of
// input. Stops writing early when the engine has closed its end.
void WriteStream(int fd, uint8_t flags, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  int64_t pausedUs = 0, syncUs = SYNC_BUDGET_US;
  for (size_t at = 0; at < StreamSize;) {
    // Mostly a few bytes (a line arrives in pieces), sometimes a few lines,
    // now and then a large block or all the rest.
    const uint32_t r = NextRandom(state), kind = r & 15;
    size_t chunk = 1 + (r >> 8) % 16;
    if (kind >= 12) chunk = 1 + (r >> 8) % 256;
    if (kind == 14 && (flags & FLAG_LARGE_CHUNKS)) chunk = 1 + (r >> 8) % 4096;
    if (kind == 15) chunk = StreamSize - at;
    // In step with the engine: one line, then a wait for what it starts.
    const bool step = (flags & FLAG_SYNC) && syncUs > 0;
    if (step) {
      const void* nl = std::memchr(Stream.data() + at, '\n', StreamSize - at);
      chunk = nl ? size_t(static_cast<const char*>(nl) - Stream.data()) + 1 - at : StreamSize - at;
    }
    chunk = std::min(chunk, StreamSize - at);
    const uint32_t seen = EngineEvents;
    const ssize_t n = write(fd, Stream.data() + at, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += size_t(n);
    const uint32_t pause = (r >> 24) & 7;
    if ((flags & FLAG_SIGNALS) && (r & 0x30) == 0) pthread_kill(SessionThread, InterruptSignal());
    if (step) AwaitEngineEvent(seen, syncUs);
    if ((flags & FLAG_PAUSES) && pause >= 5 && pausedUs < PAUSE_BUDGET_US) {
      const int64_t us = pause == 5 ? 0 : pause == 6 ? 20 : 150;
      if (us == 0) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        pausedUs += us;
      }
    }
  }
  WriterFinished = true;
  {
    std::unique_lock<std::mutex> lock(CloseMutex);
    CloseWake.wait(lock, [] { return MayClose; });
  }
  close(fd);
}

// The writer thread: one stream for each session, for ever.
void WriterThread() {
  for (;;) {
    while (sem_wait(&WriterStart) != 0) {
    }
    WriteStream(WriterFd, WriterFlags, WriterSeed);
    sem_post(&WriterDone);
  }
}

// One session of `loop` on the input: a fresh pipe, the records as at
// start-up, the writer set going, the loop run until it calls exit, then the
// writer released and waited for (closing the read end ends its writes with
// EPIPE), and the answers checked.
template <typename Loop>
void RunSession(const uint8_t* data, size_t size, Loop loop, bool uciFromStart) {
  static const bool started = (StartProcess(), true);
  (void)started;
  if (size < HEADER_SIZE) return;
  const uint8_t flags = data[0];
  const uint32_t seed = uint32_t(data[1]) | uint32_t(data[2]) << 8;
  ExpandStream(data + HEADER_SIZE, size - HEADER_SIZE);
  ReadModel(uciFromStart);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  if (flags & FLAG_NONBLOCK) fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  WriterFlags = flags;
  if (std::getenv("FUZZ_SHOW_OUTPUT") != nullptr) PrintLines();
  ResetSession();
  InputFrom(fds[0]);
  Output.clear();
  OutputScanned = 0;
  TurnGiven = false;
  SearchesRunning = 0;
  IdleChecked = false;
  WriterFinished = false;
  MayClose = false;
  SessionFd = fds[0];
  SessionThread = pthread_self();
  SessionRunning = true;
  WriterFd = fds[1];
  WriterSeed = seed;
  sem_post(&WriterStart);
  try {
    loop();
  } catch (const SessionEnded&) {
  }
  SessionRunning = false;
  std::fflush(stdout);
  {
    std::lock_guard<std::mutex> lock(CloseMutex);
    MayClose = true;
  }
  CloseWake.notify_one();
  close(fds[0]);
  SessionFd = -1;
  while (sem_wait(&WriterDone) != 0) {
  }
  if (std::getenv("FUZZ_SHOW_OUTPUT") != nullptr) std::fwrite(Output.data(), 1, Output.size(), stderr);
  CheckAnswers(false);
}

}  // namespace

// The wraps, named as the linker's --wrap asks for them ("__wrap_" and the
// symbol replaces each call from another object, "__real_" and the symbol is
// the original). fuzz.sh links a target with a --wrap for every such name it
// finds in the target and in this file, so the mangled names are written
// only here: a mangled name that no longer matches fails the link.
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" int __real_poll(struct pollfd* fds, nfds_t count, int timeoutMs);
SearchResult RealRootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request)
    __asm__("__real__Z10RootSearchRSt5arrayImLm11EERS_ImLm64EEimRK13SearchRequest");
SearchResult RealThinkAtLevel(Session& session, SearchRequest request)
    __asm__("__real__Z12ThinkAtLevelR7Session13SearchRequest");
void RealTTAllocateSize(int megabytes) __asm__("__real__Z14TTAllocateSizei");
bool RealTTResize(int megabytes) __asm__("__real__Z8TTResizei");
bool RealTakeLine(InputLine& line) __asm__("__real__Z8TakeLineR9InputLine");
HeardKind RealAwaitLines(Listener& listener, const SearchProgress& progress)
    __asm__("__real__Z10AwaitLinesR8ListenerRK14SearchProgress");

// exit during a session ends the session; anywhere else (libFuzzer's own) the
// process. glibc declares exit noexcept: the throw unwinds correctly only
// through frames that hold no cleanup at the call, as the engine's callers
// of exit are today; a caller with one would end in std::terminate, which
// the fuzzer reports as a crash of that input.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (SessionRunning && pthread_equal(pthread_self(), SessionThread)) throw SessionEnded{status};
  __real_exit(status);
}

// A wait for the session's input: without a time limit it may be the
// engine's last before the end of input (EngineWaitsForInput), which is
// looked at again each millisecond while nothing arrives, as the writer may
// finish after the wait began; any wait lets the writer go on.
extern "C" int __wrap_poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
  if (timeoutMs == 0 || !SessionRunning || !pthread_equal(pthread_self(), SessionThread) || count != 1) {
    return __real_poll(fds, count, timeoutMs);
  }
  ++EngineEvents;
  if (timeoutMs > 0) return __real_poll(fds, count, timeoutMs);
  for (;;) {
    EngineWaitsForInput(fds[0].fd);
    const int ready = __real_poll(fds, count, 1);
    if (ready != 0) return ready;
  }
}

// Every search kept short (a few plies, a few thousand nodes), never inside
// another, and a ponder hit that made it the engine's own gives a turn.
SearchResult WrappedRootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request)
    __asm__("__wrap__Z10RootSearchRSt5arrayImLm11EERS_ImLm64EEimRK13SearchRequest");
SearchResult WrappedRootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request) {
  if (SearchesRunning > 0) Fail("a search started while another ran");
  SearchRequest capped = request;
  capped.maxDepth = std::min(capped.maxDepth, SEARCH_DEPTH_CAP);
  const uint32_t cap = request.listener.hear == nullptr ? UNHEARD_NODE_CAP : SEARCH_NODE_CAP;
  capped.nodeLimit = capped.nodeLimit == 0 ? cap : std::min(capped.nodeLimit, cap);
  ++SearchesRunning;
  ++EngineEvents;
  const SearchResult result = RealRootSearch(pos, mailbox, side, lastMove, capped);
  --SearchesRunning;
  if (result.ponderHit) GiveTurn();
  return result;
}

// A line the command loop takes: in xboard a "usermove" or "go" gives the
// engine a turn (a turn given in UCI is never taken: it prints no "move").
bool WrappedTakeLine(InputLine& line) __asm__("__wrap__Z8TakeLineR9InputLine");
bool WrappedTakeLine(InputLine& line) {
  const bool taken = RealTakeLine(line);
  if (taken && !line.refused) {
    std::string pong;
    const LineKind kind = XboardKind(line.text, pong);
    if (kind == LineKind::USERMOVE || kind == LineKind::GO) GiveTurn();
  }
  return taken;
}

// The pondered reply heard after the pondering search ended gives a turn too.
HeardKind WrappedAwaitLines(Listener& listener, const SearchProgress& progress)
    __asm__("__wrap__Z10AwaitLinesR8ListenerRK14SearchProgress");
HeardKind WrappedAwaitLines(Listener& listener, const SearchProgress& progress) {
  const HeardKind heard = RealAwaitLines(listener, progress);
  if (heard == HeardKind::PONDER_HIT) GiveTurn();
  return heard;
}

// The move's time kept to a few milliseconds, for the hold of a strength level.
SearchResult WrappedThinkAtLevel(Session& session, SearchRequest request)
    __asm__("__wrap__Z12ThinkAtLevelR7Session13SearchRequest");
SearchResult WrappedThinkAtLevel(Session& session, SearchRequest request) {
  request.time.budgetMs = std::min(request.time.budgetMs, HOLD_CAP_MS);
  if (request.time.fixedMs > HOLD_CAP_MS) request.time.fixedMs = HOLD_CAP_MS;
  return RealThinkAtLevel(session, request);
}

// The strength levels' seed, the same in every session.
int64_t WrappedTimeOfDayMs() __asm__("__wrap__Z11TimeOfDayMsv");
int64_t WrappedTimeOfDayMs() { return FIXED_TIME_OF_DAY_MS; }

// TTClear, as ClearTable does it.
void WrappedTTClear() __asm__("__wrap__Z7TTClearv");
void WrappedTTClear() { ClearTable(); }

// The table is always the small one, HashMemoryMB kept as asked. Once it
// is there it is emptied in place: a fresh block for every "new" would cost
// the session more in page faults than its searches.
void AllocateSmallTable() {
  if (TTEntryCount() == TABLE_MB * TT_ENTRIES_PER_MB) {
    ClearTable();
  } else {
    RealTTAllocateSize(TABLE_MB);
  }
}
void WrappedTTAllocate() __asm__("__wrap__Z10TTAllocatev");
void WrappedTTAllocate() { AllocateSmallTable(); }
void WrappedTTAllocateSize(int) __asm__("__wrap__Z14TTAllocateSizei");
void WrappedTTAllocateSize(int) { AllocateSmallTable(); }

// "memory" and "Hash": a size out of range is refused as before; any other
// gives the small table and is recorded as the size asked for.
bool WrappedTTResize(int megabytes) __asm__("__wrap__Z8TTResizei");
bool WrappedTTResize(int megabytes) {
  if (megabytes < TT_MIN_MB || megabytes > TT_MAX_MB) return RealTTResize(megabytes);
  const bool resized = RealTTResize(TABLE_MB);
  if (resized) HashMemoryMB = megabytes;
  return resized;
}

// "perft" and "test" end the process after a long run: the session ends at once.
void WrappedRunPerft(Game&) __asm__("__wrap__Z8RunPerftR4Game");
void WrappedRunPerft(Game&) { throw SessionEnded{0}; }
void WrappedRunTestSuite(Session&) __asm__("__wrap__Z12RunTestSuiteR7Session");
void WrappedRunTestSuite(Session&) { throw SessionEnded{0}; }
