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

// The bytes read and not yet taken by the command loop: Input[Head, Tail).
std::array<char, INPUT_BUFFER_SIZE> Input{};
size_t Head = 0, Tail = 0;
int Fd = STDIN_FILENO;
// The end of input has been read (or the input cannot be read any more).
bool Ended = false;
// Where the running search stopped looking: the lines before it were seen;
// and the start and end of the line it looked at last.
size_t Seen = 0, LastFrom = 0, LastEnd = 0;
// The protocol's limit on a line, with its line end, and what a longer line becomes.
size_t MaxLength = INPUT_BUFFER_SIZE - 1;
LongLines Rule = LongLines::SPLIT;
// The rest of a refused line is still arriving: bytes are dropped up to its line end.
bool Discarding = false;
// Where the refused lines stand in the buffer: each is kept as a bare line
// end at that offset, so that the reader is told about it in its turn. More
// refused lines than this waiting at once are taken as empty lines.
std::array<size_t, 16> Refused{};
size_t RefusedCount = 0;
// The command loop's copy of its current line.
std::array<char, INPUT_BUFFER_SIZE> Line{};

// Offsets of everything that points into the buffer, shifted when bytes
// before them leave: `removed` bytes from `from` on.
void ShiftOffsets(size_t from, size_t removed) {
  const auto shift = [&](size_t& at) {
    if (at > from) at = at >= from + removed ? at - removed : from;
  };
  shift(Seen);
  shift(LastFrom);
  shift(LastEnd);
  for (size_t i = 0; i < RefusedCount; ++i) shift(Refused[i]);
}

// Takes Input[from, end) out of the buffer.
void Remove(size_t from, size_t end) {
  std::memmove(Input.data() + from, Input.data() + end, Tail - end);
  Tail -= end - from;
  ShiftOffsets(from, end - from);
}

// Moves the waiting bytes to the front, making room behind them.
void Compact() {
  const size_t taken = Head;
  Head = 0;
  if (taken > 0) Remove(0, taken);
}

// The bytes just read at Input[from, Tail): while a refused line's rest is
// arriving, they are dropped up to and with its line end.
void DropRefusedRest(size_t from) {
  if (!Discarding) return;
  const void* nl = std::memchr(Input.data() + from, '\n', Tail - from);
  if (nl == nullptr) {
    Tail = from;
    return;
  }
  Discarding = false;
  Remove(from, size_t(static_cast<const char*>(nl) - Input.data()) + 1);
}

// Reads what the descriptor has ready, first waiting for it up to waitMs
// milliseconds (0: not at all; -1: as long as it takes). A descriptor that a
// parent left non-blocking answers EAGAIN when nothing is there: that is
// "nothing yet", never the end of input.
void TakeIn(int waitMs) {
  if (Ended) return;
  Compact();
  if (Tail == Input.size()) return;  // full: the rest waits in the pipe
  for (;;) {
    const int ready = WaitReadable(Fd, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return;
    break;  // readable, at its end, or in error: read says which
  }
  for (;;) {
    const ssize_t n = ReadBytes(Fd, Input.data() + Tail, Input.size() - Tail);
    if (n > 0) {
      const size_t from = Tail;
      Tail += size_t(n);
      DropRefusedRest(from);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waitMs == 0) return;
      WaitReadable(Fd, waitMs);
      if (waitMs > 0) return;  // the caller reads its own clock
      continue;
    }
    Ended = true;  // 0: the end of input; any other error ends it too
    return;
  }
}

// True when a refused line stands at `from`.
bool IsRefused(size_t from) { return std::find(Refused.begin(), Refused.begin() + RefusedCount, from) != Refused.begin() + RefusedCount; }

// A line over the limit starts at `from`: its bytes leave, a bare line end
// takes their place, and the rest of it is dropped as it arrives.
void RefuseLineAt(size_t from) {
  const void* nl = std::memchr(Input.data() + from, '\n', Tail - from);
  const size_t end = nl ? size_t(static_cast<const char*>(nl) - Input.data()) + 1 : Tail;
  Discarding = nl == nullptr && !Ended;
  Input[from] = '\n';
  Remove(from + 1, end);
  if (RefusedCount < Refused.size()) Refused[RefusedCount++] = from;
}

// The end (one past it) of the whole line that starts at `from`, as the
// limit cuts it, or 0 when it has not all arrived.
size_t LineEnd(size_t from) {
  const size_t waiting = Tail - from;
  const void* nl = std::memchr(Input.data() + from, '\n', std::min(waiting, MaxLength));
  if (nl != nullptr) return size_t(static_cast<const char*>(nl) - Input.data()) + 1;
  if (waiting >= MaxLength) {
    if (Rule == LongLines::SPLIT) return from + MaxLength;
    RefuseLineAt(from);
    return from + 1;
  }
  return Ended && waiting > 0 ? Tail : 0;
}

// The line Input[from, end) as its reader gets it.
InputLine LineOf(size_t from, size_t end) {
  if (IsRefused(from)) return {std::string_view(), true};
  return {std::string_view(Input.data() + from, end - from), false};
}

// A refused line at `from` has reached its reader: it no longer needs its mark.
void ForgetRefused(size_t from) {
  auto* const last = Refused.begin() + RefusedCount;
  auto* const at = std::find(Refused.begin(), last, from);
  if (at == last) return;
  std::copy(at + 1, last, at);
  --RefusedCount;
}

}  // namespace

void InputFrom(int fd) {
  Fd = fd;
  Head = Tail = Seen = LastFrom = LastEnd = 0;
  Ended = Discarding = false;
  RefusedCount = 0;
}

void SetLineLimit(size_t maxLength, LongLines rule) {
  MaxLength = std::clamp<size_t>(maxLength, 1, INPUT_BUFFER_SIZE - 1);
  Rule = rule;
}

bool TakeLine(InputLine& line) {
  for (;;) {
    if (Head < Tail) {
      const size_t end = LineEnd(Head);
      if (end != 0) {
        const InputLine found = LineOf(Head, end);
        ForgetRefused(Head);
        std::copy(found.text.begin(), found.text.end(), Line.begin());
        line = {std::string_view(Line.data(), found.text.size()), found.refused};
        Head = end;
        Seen = std::max(Seen, Head);
        return true;
      }
    }
    if (Ended) return false;
    TakeIn(-1);
  }
}

bool InputWaiting() {
  TakeIn(0);
  return Ended || (Head < Tail && LineEnd(Head) != 0);
}

void LookFromStart() { Seen = LastFrom = LastEnd = Head; }

void TakeInReady() { TakeIn(0); }

void WaitForMoreInput() {
  const size_t before = Tail;
  while (!Ended && Tail == before) {
    TakeIn(-1);
    if (Tail == Input.size()) return;
  }
}

void WaitForInputFor(int64_t ms) {
  if (ms > 0) TakeIn(int(std::min<int64_t>(ms, INT32_MAX)));
}

bool NextUnseenLine(InputLine& line) {
  if (Seen >= Tail) return false;
  const size_t end = LineEnd(Seen);
  if (end == 0) return false;
  LastFrom = Seen;
  LastEnd = end;
  line = LineOf(Seen, end);
  Seen = end;
  return true;
}

void DropLastSeen() {
  if (LastEnd <= LastFrom) return;
  ForgetRefused(LastFrom);
  Remove(LastFrom, LastEnd);
  LastEnd = LastFrom;
}

bool InputEnded() { return Ended; }

bool LineWaiting() { return Head < Tail && LineEnd(Head) != 0; }

bool InputStuck() {
  if (Tail - Head < Input.size()) return false;
  return Seen >= Tail || LineEnd(Seen) == 0;
}
