// Standard input, read without blocking into one buffer: the command loop
// takes its lines from the front, and a running search looks at the lines
// that arrive behind them.
#include "search/listen.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

ListenRule Listening = LISTEN_DEAF;

namespace {

// The bytes read and not yet taken by the command loop: Input[Head, Tail).
std::array<char, INPUT_BUFFER_SIZE> Input{};
size_t Head = 0, Tail = 0;
// The end of input has been read (or the input cannot be read any more).
bool InputEnded = false;
// Where the running search stopped looking: the lines before it were seen.
size_t Seen = 0;
// The reply a pondering search waits for, and the clock that came with it.
std::array<char, 16> PonderReply{};
size_t PonderReplyLength = 0;
int PonderClockCentis = -1;

// Moves the waiting bytes to the front, making room behind them.
void Compact() {
  if (Head == 0) return;
  std::memmove(Input.data(), Input.data() + Head, Tail - Head);
  Tail -= Head;
  Seen = Seen > Head ? Seen - Head : 0;
  Head = 0;
}

// Reads what standard input has ready; with `wait`, first waits for it. A
// descriptor that a parent left non-blocking answers EAGAIN when nothing is
// there: that is "nothing yet", never the end of input.
void TakeIn(bool wait) {
  if (InputEnded) return;
  Compact();
  if (Tail == Input.size()) return;  // full: the rest waits in the pipe
  pollfd in{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = poll(&in, 1, wait ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return;
    break;  // readable, at its end, or in error: read says which
  }
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, Input.data() + Tail, Input.size() - Tail);
    if (n > 0) {
      Tail += size_t(n);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait) return;
      poll(&in, 1, -1);
      continue;
    }
    InputEnded = true;  // 0: the end of input; any other error ends it too
    return;
  }
}

// The end (one past the line end) of the whole line starting at `from`, or 0
// when its line end has not arrived yet.
size_t LineEnd(size_t from) {
  const void* nl = std::memchr(Input.data() + from, '\n', Tail - from);
  return nl ? size_t(static_cast<const char*>(nl) - Input.data()) + 1 : 0;
}

// The first word of the line Input[from, end).
std::string_view FirstWord(size_t from, size_t end) {
  std::string_view line(Input.data() + from, end - from);
  const size_t start = line.find_first_not_of(" \t\r\n\v\f");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find_first_of(" \t\r\n\v\f"));
}

// Takes the line Input[from, end) out of the buffer: the search has answered it.
void Remove(size_t from, size_t end) {
  std::memmove(Input.data() + from, Input.data() + end, Tail - end);
  Tail -= end - from;
}

// The number of "time N" as the command loop scans it (clamped to the int range).
int ClockOfLine(std::string_view line) {
  const std::string text(line.substr(0, 64));
  const long long value = std::strtoll(text.c_str() + text.find("time") + 4, nullptr, 10);
  return int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// True when the line is "usermove" with the expected reply.
bool IsPonderReply(std::string_view word, std::string_view line) {
  if (word.find("usermove") == std::string_view::npos) return false;
  line.remove_prefix(line.find(word) + word.size());
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  line = line.substr(0, line.find_first_of(" \t\r\n\v\f"));
  return line == std::string_view(PonderReply.data(), PonderReplyLength);
}

// What a line means to the running search. A line that starts another
// search or changes the game (a barrier) waits, and the search hears nothing
// behind it: a "?" or "stop" there belongs to that later search.
enum LineVerdict { LINE_WAITS, LINE_BARRIER, LINE_ANSWERED, LINE_STOPS, LINE_IS_REPLY, LINE_WANTS_STATUS };

// The xboard commands that play, search or set up.
bool StartsAnotherSearch(std::string_view word) {
  return word == "go" || word == "new" || word == "setboard" || word == "analyze" || word == "undo" ||
         word == "remove" || word.find("usermove") != std::string_view::npos;
}

// Applies the rule to one line; answered lines are printed to here.
LineVerdict Judge(std::string_view word, std::string_view line) {
  if (word.empty()) return LINE_WAITS;
  switch (Listening) {
    case LISTEN_DEAF:
      return LINE_WAITS;
    case LISTEN_MOVE_NOW:
      if (word == "?") return LINE_STOPS;
      return StartsAnotherSearch(word) ? LINE_BARRIER : LINE_WAITS;
    case LISTEN_ANALYSIS:
      return word == "." ? LINE_WANTS_STATUS : LINE_STOPS;
    case LISTEN_PONDER:
      if (word == "time") PonderClockCentis = ClockOfLine(line);
      if (word == "time" || word == "otim") return LINE_WAITS;
      return IsPonderReply(word, line) ? LINE_IS_REPLY : LINE_STOPS;
    case LISTEN_UCI:
      if (word == "isready") {
        std::fputs("readyok\n", stdout);
        std::fflush(stdout);
        return LINE_ANSWERED;
      }
      if (word == "ponderhit") return LINE_IS_REPLY;
      // A GUI sends nothing else while the engine searches.
      return word == "stop" || word == "quit" ? LINE_STOPS : LINE_BARRIER;
  }
  return LINE_WAITS;
}

}  // namespace

bool NextInputLine(char* buffer, size_t capacity, size_t& length) {
  for (;;) {
    const size_t waiting = Tail - Head;
    const size_t end = LineEnd(Head);
    if (end != 0 || waiting >= capacity - 1 || (InputEnded && waiting > 0)) {
      length = end != 0 ? end - Head : waiting;
      if (length > capacity - 1) length = capacity - 1;
      std::memcpy(buffer, Input.data() + Head, length);
      Head += length;
      if (Seen < Head) Seen = Head;
      return true;
    }
    if (InputEnded) {
      length = 0;
      return false;
    }
    TakeIn(true);
  }
}

void ListenFromStart() {
  Seen = Head;
  PonderClockCentis = -1;
}

ListenEvent ListenForInput(bool endless) {
  if (Listening == LISTEN_DEAF) return HEARD_NOTHING;
  TakeIn(false);
  while (Seen < Tail) {
    const size_t end = LineEnd(Seen);
    if (end == 0) break;
    const std::string_view line(Input.data() + Seen, end - Seen);
    switch (Judge(FirstWord(Seen, end), line)) {
      case LINE_WAITS:
        Seen = end;
        break;
      case LINE_BARRIER:
        return InputEnded && endless ? HEARD_STOP : HEARD_NOTHING;
      case LINE_ANSWERED:
        Remove(Seen, end);
        break;
      case LINE_STOPS:
        return HEARD_STOP;
      case LINE_IS_REPLY:
        // The reply is played already: the command loop must not see it.
        Remove(Seen, end);
        if (Listening == LISTEN_PONDER) Listening = LISTEN_MOVE_NOW;
        return HEARD_REPLY;
      case LINE_WANTS_STATUS:
        Remove(Seen, end);
        return HEARD_STATUS;
    }
  }
  return InputEnded && endless ? HEARD_STOP : HEARD_NOTHING;
}

ListenEvent ListenUntilHeard() {
  for (;;) {
    const ListenEvent heard = ListenForInput(true);
    if (heard == HEARD_STOP || heard == HEARD_REPLY) return heard;
    if (heard == HEARD_NOTHING) TakeIn(true);
  }
}

void ExpectPonderReply(std::string_view moveText) {
  PonderReplyLength = std::min(moveText.size(), PonderReply.size());
  std::memcpy(PonderReply.data(), moveText.data(), PonderReplyLength);
}

int PonderClock() { return PonderClockCentis; }

bool InputWaiting() {
  TakeIn(false);
  return InputEnded || LineEnd(Head) != 0;
}

void WaitForInput() {
  while (!InputEnded && LineEnd(Head) == 0) TakeIn(true);
}
