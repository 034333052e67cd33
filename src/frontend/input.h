// The engine's input: one descriptor (standard input, unless a test hands it
// another), read without blocking into one buffer. The command loop takes
// whole lines from the front; a running search looks at the lines behind
// them, and a line that the protocol answers at once leaves the buffer there.
// Bytes leave in the order they came, each once. This unit knows no command:
// what a line means is the protocol's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Size of the input buffer: the longest line any protocol takes is one byte less.
constexpr size_t INPUT_BUFFER_SIZE = 1 << 16;

// What becomes of a line longer than the protocol's limit.
enum class LongLines : uint8_t {
  SPLIT,   // it arrives as several lines, each as long as the limit
  REFUSE,  // it is refused whole: the reader is told, and none of its text is taken
};

// A line as the reader gets it.
struct InputLine {
  std::string_view text;  // with its line end when it has one; empty for a refused line
  bool refused = false;   // a line over the limit, refused whole
};

// From now on input comes from fd, with nothing waiting and its end not reached.
void InputFrom(int fd);
// The protocol's limit: a line holds at most maxLength bytes with its line
// end (1 to INPUT_BUFFER_SIZE - 1); a longer one follows `rule`.
void SetLineLimit(size_t maxLength, LongLines rule);

// The command loop's next line, waiting until it is there; false at the end
// of input with nothing left. The text stays valid until the next TakeLine.
bool TakeLine(InputLine& line);
// True when a whole line, or the end of input, waits for TakeLine.
bool InputWaiting();

// A running search's look at the input. A search begins: every waiting line is new to it.
void LookFromStart();
// Takes in whatever has arrived, without waiting.
void TakeInReady();
// Waits until more bytes (or the end of input) arrive; returns at once when
// the buffer is full or the input has ended.
void WaitForMoreInput();
// Waits until more bytes (or the end of input) arrive, or ms milliseconds
// have passed, whichever comes first (or returns sooner: the caller reads
// the clock itself).
void WaitForInputFor(int64_t ms);
// The next whole line that this search has not looked at, or false. The text
// stays valid until the next call into this unit.
bool NextUnseenLine(InputLine& line);
// The line NextUnseenLine gave last has been answered: it leaves the buffer.
void DropLastSeen();
// The end of input has been read.
bool InputEnded();
// A whole line waits for the command loop (the end of input alone does not count).
bool LineWaiting();
// The buffer is full and holds no whole line that this search has not seen:
// nothing more can come in until the command loop takes lines.
bool InputStuck();
