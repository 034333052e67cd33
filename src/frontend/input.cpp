// The input buffer: bytes read without blocking into one fixed array, whole
// lines cut from it as the protocol's limit says, the command loop's lines
// taken from the front and a running search's lines looked at behind them.
#include "frontend/input.h"

#include "frontend/input_device.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// The input's one record. The bytes read and not yet taken by the command
// loop are bytes[head, tail).
struct InputBuffer {
  std::array<char, INPUT_BUFFER_SIZE> bytes{};
  size_t head = 0, tail = 0;
  int fd = STDIN_FILENO;
  // The end of input has been read (or the input cannot be read any more).
  bool ended = false;
  // Where the running search stopped looking: the lines before it were seen;
  // and the start and end of the line it looked at last.
  size_t seen = 0, lastFrom = 0, lastEnd = 0;
  // The protocol's limit on a line, with its line end, and what a longer line becomes.
  size_t maxLength = INPUT_BUFFER_SIZE - 1;
  LongLines rule = LongLines::SPLIT;
  // The rest of a refused line is still arriving: bytes are dropped up to its line end.
  bool discarding = false;
  // Where the refused lines stand in the buffer: each is kept as a bare line
  // end at that offset, so that the reader is told about it in its turn. More
  // refused lines than this waiting at once are taken as empty lines.
  std::array<size_t, 16> refused{};
  size_t refusedCount = 0;
  // The command loop's copy of its current line.
  std::array<char, INPUT_BUFFER_SIZE> line{};
};
InputBuffer In;

// Offsets of everything that points into the buffer, shifted when bytes
// before them leave: `removed` bytes from `from` on.
void ShiftOffsets(size_t from, size_t removed) {
  const auto shift = [&](size_t& at) {
    if (at > from) at = at >= from + removed ? at - removed : from;
  };
  shift(In.seen);
  shift(In.lastFrom);
  shift(In.lastEnd);
  for (size_t i = 0; i < In.refusedCount; ++i) shift(In.refused[i]);
}

// Takes In.bytes[from, end) out of the buffer.
void Remove(size_t from, size_t end) {
  std::memmove(In.bytes.data() + from, In.bytes.data() + end, In.tail - end);
  In.tail -= end - from;
  ShiftOffsets(from, end - from);
}

// Moves the waiting bytes to the front, making room behind them.
void Compact() {
  const size_t taken = In.head;
  In.head = 0;
  if (taken > 0) Remove(0, taken);
}

// The bytes just read at In.bytes[from, In.tail): while a refused line's rest is
// arriving, they are dropped up to and with its line end.
void DropRefusedRest(size_t from) {
  if (!In.discarding) return;
  const void* nl = std::memchr(In.bytes.data() + from, '\n', In.tail - from);
  if (nl == nullptr) {
    In.tail = from;
    return;
  }
  In.discarding = false;
  Remove(from, size_t(static_cast<const char*>(nl) - In.bytes.data()) + 1);
}

// Reads what the descriptor has ready, first waiting for it up to waitMs
// milliseconds (0: not at all; -1: as long as it takes). A descriptor that a
// parent left non-blocking answers EAGAIN when nothing is there: that is
// "nothing yet", never the end of input.
void TakeIn(int waitMs) {
  if (In.ended) return;
  Compact();
  if (In.tail == In.bytes.size()) return;  // full: the rest waits in the pipe
  for (;;) {
    const int ready = WaitReadable(In.fd, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return;
    break;  // readable, at its end, or in error: read says which
  }
  for (;;) {
    const ssize_t n = ReadBytes(In.fd, In.bytes.data() + In.tail, In.bytes.size() - In.tail);
    if (n > 0) {
      const size_t from = In.tail;
      In.tail += size_t(n);
      DropRefusedRest(from);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waitMs == 0) return;
      WaitReadable(In.fd, waitMs);
      if (waitMs > 0) return;  // the caller reads its own clock
      continue;
    }
    In.ended = true;  // 0: the end of input; any other error ends it too
    return;
  }
}

// True when a refused line stands at `from`.
bool IsRefused(size_t from) { return std::find(In.refused.begin(), In.refused.begin() + In.refusedCount, from) != In.refused.begin() + In.refusedCount; }

// A line over the limit starts at `from`: its bytes leave, a bare line end
// takes their place, and the rest of it is dropped as it arrives.
void RefuseLineAt(size_t from) {
  const void* nl = std::memchr(In.bytes.data() + from, '\n', In.tail - from);
  const size_t end = nl ? size_t(static_cast<const char*>(nl) - In.bytes.data()) + 1 : In.tail;
  In.discarding = nl == nullptr && !In.ended;
  In.bytes[from] = '\n';
  Remove(from + 1, end);
  if (In.refusedCount < In.refused.size()) In.refused[In.refusedCount++] = from;
}

// The end (one past it) of the whole line that starts at `from`, as the
// limit cuts it, or 0 when it has not all arrived.
size_t LineEnd(size_t from) {
  const size_t waiting = In.tail - from;
  const void* nl = std::memchr(In.bytes.data() + from, '\n', std::min(waiting, In.maxLength));
  if (nl != nullptr) return size_t(static_cast<const char*>(nl) - In.bytes.data()) + 1;
  if (waiting >= In.maxLength) {
    if (In.rule == LongLines::SPLIT) return from + In.maxLength;
    RefuseLineAt(from);
    return from + 1;
  }
  return In.ended && waiting > 0 ? In.tail : 0;
}

// The line In.bytes[from, end) as its reader gets it.
InputLine LineOf(size_t from, size_t end) {
  if (IsRefused(from)) return {std::string_view(), true};
  return {std::string_view(In.bytes.data() + from, end - from), false};
}

// A refused line at `from` has reached its reader: it no longer needs its mark.
void ForgetRefused(size_t from) {
  auto* const last = In.refused.begin() + In.refusedCount;
  auto* const at = std::find(In.refused.begin(), last, from);
  if (at == last) return;
  std::copy(at + 1, last, at);
  --In.refusedCount;
}

}  // namespace

void InputFrom(int fd) {
  In.fd = fd;
  In.head = In.tail = In.seen = In.lastFrom = In.lastEnd = 0;
  In.ended = In.discarding = false;
  In.refusedCount = 0;
}

void SetLineLimit(size_t maxLength, LongLines rule) {
  In.maxLength = std::clamp<size_t>(maxLength, 1, INPUT_BUFFER_SIZE - 1);
  In.rule = rule;
}

bool TakeLine(InputLine& line) {
  for (;;) {
    if (In.head < In.tail) {
      const size_t end = LineEnd(In.head);
      if (end != 0) {
        const InputLine found = LineOf(In.head, end);
        ForgetRefused(In.head);
        std::copy(found.text.begin(), found.text.end(), In.line.begin());
        line = {std::string_view(In.line.data(), found.text.size()), found.refused};
        In.head = end;
        In.seen = std::max(In.seen, In.head);
        return true;
      }
    }
    if (In.ended) return false;
    TakeIn(-1);
  }
}

bool InputWaiting() {
  TakeIn(0);
  return In.ended || (In.head < In.tail && LineEnd(In.head) != 0);
}

void LookFromStart() { In.seen = In.lastFrom = In.lastEnd = In.head; }

void TakeInReady() { TakeIn(0); }

void WaitForMoreInput() {
  const size_t before = In.tail;
  while (!In.ended && In.tail == before) {
    TakeIn(-1);
    if (In.tail == In.bytes.size()) return;
  }
}

void WaitForInputFor(int64_t ms) {
  if (ms > 0) TakeIn(int(std::min<int64_t>(ms, INT32_MAX)));
}

bool NextUnseenLine(InputLine& line) {
  if (In.seen >= In.tail) return false;
  const size_t end = LineEnd(In.seen);
  if (end == 0) return false;
  In.lastFrom = In.seen;
  In.lastEnd = end;
  line = LineOf(In.seen, end);
  In.seen = end;
  return true;
}

void DropLastSeen() {
  if (In.lastEnd <= In.lastFrom) return;
  ForgetRefused(In.lastFrom);
  Remove(In.lastFrom, In.lastEnd);
  In.lastEnd = In.lastFrom;
}

bool InputEnded() { return In.ended; }

bool LineWaiting() { return In.head < In.tail && LineEnd(In.head) != 0; }

bool InputStuck() {
  if (In.tail - In.head < In.bytes.size()) return false;
  return In.seen >= In.tail || LineEnd(In.seen) == 0;
}
