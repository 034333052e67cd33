// Shared by the whole-session fuzz targets (fuzz_xboard_session.cpp,
// fuzz_uci_session.cpp): one input is one run of the engine's real command
// loop, fed through a pipe that the loop reads with InputFrom. A writer
// thread writes the input in chunks whose sizes and pauses come from the
// input itself, so lines arrive while searches run, reads come back short,
// the read end may be non-blocking, a signal without SA_RESTART makes poll
// and read fail with EINTR, and long runs of one byte fill the buffer.
//
// Layout of an input:
//   byte 0     flags: 1 the read end is O_NONBLOCK, as a parent may leave
//              it (the engine polls before each read, so a read answering
//              EAGAIN is rare), 2 the writer interrupts the loop with a
//              signal now and then, 4 the writer pauses between chunks,
//              8 chunks may be large (up to 4 KiB)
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
// The loops end the process with std::exit. The targets are linked with
// --wrap options (the wraps are at the end of this file) so that, without
// any change to the engine:
//   - exit during a session throws SessionEnded, caught around the loop;
//   - RootSearch runs at most SEARCH_DEPTH_CAP plies and SEARCH_NODE_CAP nodes;
//   - a strength level holds its move at most HOLD_CAP_MS (ThinkAtLevel
//     gets the move's time capped);
//   - every table is 1 MB, whatever size was asked for (TTAllocate,
//     TTAllocateSize and TTResize are wrapped: TTAllocate calls
//     TTAllocateSize inside tt.cpp, where the wrap does not reach), and
//     TTClear is one memset;
//   - "perft" and "test", which run long and then end the process, end the
//     session at once.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

#include "board/attacks.h"
#include "board/types.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

// How a session of the fuzz targets ends: the loop called exit.
struct SessionEnded {
  int status;
};

namespace {

constexpr int SEARCH_DEPTH_CAP = 3;
// Under the sanitizers and the coverage counters the search runs at about
// 700,000 nodes a second: a few dozen nodes keep a session under a
// millisecond. A search that hears nothing (the benchmark's thirteen, each
// after a table of its own) stops at its first node.
constexpr uint32_t SEARCH_NODE_CAP = 64, UNHEARD_NODE_CAP = 1;
constexpr int TABLE_MB = 1;
// A strength level holds its move for the time the clock gives it, which
// an input's clock can make hours.
constexpr int64_t HOLD_CAP_MS = 2;
// The most bytes one input expands to (a full buffer and a little more), the
// number of runs it may hold, and the most the writer pauses in all.
constexpr size_t STREAM_LIMIT = 70000, RUN_LIMIT = 1;
constexpr int64_t PAUSE_BUDGET_US = 600;

constexpr uint8_t FLAG_NONBLOCK = 1, FLAG_SIGNALS = 2, FLAG_PAUSES = 4, FLAG_LARGE_CHUNKS = 8;
constexpr size_t HEADER_SIZE = 3;

// The session runs on this thread while SessionRunning is set; exit called
// there then ends the session instead of the process.
pthread_t SessionThread;
std::atomic<bool> SessionRunning{false};

// The writer thread lives as long as the process (a thread a session would
// cost more than most sessions): WriterStart hands it a session's pipe, and
// it posts WriterDone when it has written all it could and closed the pipe.
sem_t WriterStart, WriterDone;
int WriterFd = -1;
uint8_t WriterFlags = 0;
uint32_t WriterSeed = 0;

// The bytes of the current input as the engine is to read them.
std::array<char, STREAM_LIMIT> Stream{};
size_t StreamSize = 0;

// The records a session can change that the headers reach, with their
// values from before the first session. Not reachable, and left as the last
// session left them: the loops' own records in command_loop.cpp and uci.cpp
// (the pondering chance and its reply, the last status line, the queued
// command flags, UCI's Ponder option, the "go" being searched); each is set
// before it is read in a session, except the pondering chance, which Ponder
// drops at once while PonderMode is clear (as it is at the start of every
// session), the last status line, which changes only the numbers "." prints,
// and the Ponder option, which nothing reads. input.cpp's line limit is set
// by each loop as it starts, and the rest of input.cpp by InputFrom. The
// search keeps no record between searches but the table, which is emptied;
// no book is opened (OpenBook is never called), so none is probed.
#define SESSION_RECORDS(X)                                                                                   \
  X(GamePosition) X(GameMailbox) X(SideToMove) X(LastMove) X(GameMoves) X(PositionReady) X(PositionRefused) \
  X(GameKeys) X(GamePly) X(RepetitionFloor) X(MaxDepth) X(HashMemoryMB) X(Speaking)                       \
  X(XboardMode) X(ForceMode) X(AutoReply) X(AnalyzeMode) X(PonderMode) X(CoreCount) X(ClockTime)             \
  X(TimeIncrementMs) X(MovesPerSession) X(OpponentTime) X(FixedMoveMs) X(NodesPerSecond) X(ClockGiven)      \
  X(DepthGiven) X(MoveTimeBudget) X(EmergencyLimitMs) X(LastScore) X(LastSearchTime)
#define DECLARE_START_RECORD(record) std::remove_cvref_t<decltype(record)> Start_##record;
SESSION_RECORDS(DECLARE_START_RECORD)

// Keeps the records' values from before any session.
void SaveStartRecords() {
#define SAVE_RECORD(record) Start_##record = record;
  SESSION_RECORDS(SAVE_RECORD)
}

// TTClear as one memset (all-zero bytes are the empty slot): the loop of
// tt.cpp, with a coverage counter at each of its 32,768 steps, would cost a
// session more than its searches.
void ClearTable() { std::memset(static_cast<void*>(TTSlots), 0, TTEntryCount() * sizeof(TTSlot)); }

// Puts the records back as they were before any session, with an empty table.
void RestoreStartRecords() {
#define RESTORE_RECORD(record) record = Start_##record;
  SESSION_RECORDS(RESTORE_RECORD)
  ClearTable();
}

// The signal that interrupts the loop's poll and read (SIGRTMIN is not a
// constant; libFuzzer keeps SIGALRM and SIGUSR1/2 for itself).
int InterruptSignal() { return SIGRTMIN + 2; }
// Its handler: the interruption is all it is for.
void IgnoreInterrupt(int) {}

void WriterThread();

// The engine's output goes nowhere, without a system call for each flush.
ssize_t DiscardOutput(void*, const char*, size_t size) { return ssize_t(size); }

// Once per process: the engine's start-up (its clock, tables and the small
// table), the output thrown away, the interrupt installed without SA_RESTART,
// a closed pipe reported to the writer as EPIPE rather than by SIGPIPE, and
// the writer thread started.
void StartProcess() {
  InitClocks();
  InitBoardTables();
  TTAllocate();
  stdout = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, DiscardOutput, nullptr, nullptr});
  struct sigaction action {};
  action.sa_handler = IgnoreInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(InterruptSignal(), &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  SaveStartRecords();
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

// The writer thread: Stream in chunks to `fd`, then the end of input. Stops
// early when the engine has closed its end (the session ended first).
void WriteStream(int fd, uint8_t flags, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  int64_t pausedUs = 0;
  for (size_t at = 0; at < StreamSize;) {
    // Mostly a few bytes (a line arrives in pieces), sometimes a few lines,
    // now and then a large block or all the rest.
    const uint32_t r = NextRandom(state), kind = r & 15;
    size_t chunk = 1 + (r >> 8) % 16;
    if (kind >= 12) chunk = 1 + (r >> 8) % 256;
    if (kind == 14 && (flags & FLAG_LARGE_CHUNKS)) chunk = 1 + (r >> 8) % 4096;
    if (kind == 15) chunk = StreamSize - at;
    chunk = std::min(chunk, StreamSize - at);
    const ssize_t n = write(fd, Stream.data() + at, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += size_t(n);
    const uint32_t pause = (r >> 24) & 7;
    if ((flags & FLAG_SIGNALS) && (r & 0x30) == 0) pthread_kill(SessionThread, InterruptSignal());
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

// One session of `loop` on the input: a fresh pipe, fresh records, the
// writer set going, the loop run until it calls exit, then the writer
// waited for (closing the read end ends its writes with EPIPE).
void RunSession(const uint8_t* data, size_t size, void (*loop)()) {
  static const bool started = (StartProcess(), true);
  (void)started;
  if (size < HEADER_SIZE) return;
  const uint8_t flags = data[0];
  const uint32_t seed = uint32_t(data[1]) | uint32_t(data[2]) << 8;
  ExpandStream(data + HEADER_SIZE, size - HEADER_SIZE);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  if (flags & FLAG_NONBLOCK) fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  RestoreStartRecords();
  InputFrom(fds[0]);
  SessionThread = pthread_self();
  SessionRunning = true;
  WriterFd = fds[1];
  WriterFlags = flags;
  WriterSeed = seed;
  sem_post(&WriterStart);
  try {
    loop();
  } catch (const SessionEnded&) {
  }
  SessionRunning = false;
  std::fflush(stdout);
  close(fds[0]);
  while (sem_wait(&WriterDone) != 0) {
  }
}

}  // namespace

// The wraps, named as the linker's --wrap asks for them ("__wrap_" and the
// symbol replaces each call from another object, "__real_" and the symbol is
// the original). fuzz.sh links a target with a --wrap for every such name it
// finds in the target and in this file, so the mangled names are written
// only here: a mangled name that no longer matches fails the link.
extern "C" [[noreturn]] void __real_exit(int status);
SearchResult RealRootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request)
    __asm__("__real__Z10RootSearchRSt5arrayImLm11EERS_ImLm64EEimRK13SearchRequest");
void RealTTAllocateSize(int megabytes) __asm__("__real__Z14TTAllocateSizei");
bool RealTTResize(int megabytes) __asm__("__real__Z8TTResizei");

// exit during a session ends the session; anywhere else (libFuzzer's own) the
// process. glibc declares exit noexcept: the throw unwinds correctly only
// through frames that hold no cleanup at the call, as the engine's callers
// of exit are today; a caller with one would end in std::terminate, which
// the fuzzer reports as a crash of that input.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (SessionRunning && pthread_equal(pthread_self(), SessionThread)) throw SessionEnded{status};
  __real_exit(status);
}

// Every search kept tiny: a few plies, a few dozen nodes.
SearchResult WrappedRootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request)
    __asm__("__wrap__Z10RootSearchRSt5arrayImLm11EERS_ImLm64EEimRK13SearchRequest");
SearchResult WrappedRootSearch(Position& pos, Mailbox& mailbox, int side, Move lastMove, const SearchRequest& request) {
  SearchRequest capped = request;
  capped.maxDepth = std::min(capped.maxDepth, SEARCH_DEPTH_CAP);
  const uint32_t cap = request.hear == nullptr ? UNHEARD_NODE_CAP : SEARCH_NODE_CAP;
  capped.nodeLimit = capped.nodeLimit == 0 ? cap : std::min(capped.nodeLimit, cap);
  return RealRootSearch(pos, mailbox, side, lastMove, capped);
}

// The move's time kept to a few milliseconds, for the hold of a strength level.
SearchResult RealThinkAtLevel(SearchRequest request) __asm__("__real__Z12ThinkAtLevel13SearchRequest");
SearchResult WrappedThinkAtLevel(SearchRequest request) __asm__("__wrap__Z12ThinkAtLevel13SearchRequest");
SearchResult WrappedThinkAtLevel(SearchRequest request) {
  request.time.budgetMs = std::min(request.time.budgetMs, HOLD_CAP_MS);
  if (request.time.fixedMs > HOLD_CAP_MS) request.time.fixedMs = HOLD_CAP_MS;
  return RealThinkAtLevel(request);
}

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
void WrappedRunPerft() __asm__("__wrap__Z8RunPerftv");
void WrappedRunPerft() { throw SessionEnded{0}; }
void WrappedRunTestSuite() __asm__("__wrap__Z12RunTestSuitev");
void WrappedRunTestSuite() { throw SessionEnded{0}; }
