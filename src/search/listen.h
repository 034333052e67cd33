// The engine's standard input: the command loop reads it line by line, and a
// running search listens to it, so that "?", "stop" and the other lines a
// front end sends while the engine thinks take effect at once. Bytes are read
// without blocking into one buffer and leave it in the order they came, each
// once: a line the search does not act on waits there for the command loop.
#pragma once

#include <cstddef>
#include <string_view>

// What a running search does with the lines that reach it.
enum ListenRule : int {
  // Nothing: input waits untouched (the console self-tests).
  LISTEN_DEAF,
  // A game's search: "?" (move now) stops it; every other line waits.
  LISTEN_MOVE_NOW,
  // Analysis: "." is answered with a status line, any other line stops it.
  LISTEN_ANALYSIS,
  // Pondering on the reply the engine expects: "time" and "otim" wait, that
  // reply ("usermove") turns the search into the engine's own, under the
  // clock as it then stands; any other line stops it.
  LISTEN_PONDER,
  // UCI: "isready" is answered, "stop" and "quit" stop the search,
  // "ponderhit" turns a ponder search into the engine's own.
  LISTEN_UCI,
};

// The rule of the next and the running search; set by the front end.
extern ListenRule Listening;

// Size of the input buffer. A search that finds it full reads no further
// (the rest waits in the pipe), so no byte is ever dropped.
constexpr size_t INPUT_BUFFER_SIZE = 1 << 16;

// The next line for the command loop, at most capacity - 1 bytes with its
// line end when that fits (a longer line comes as several). Waits until a line
// is there; false at the end of input with nothing left.
bool NextInputLine(char* buffer, size_t capacity, size_t& length);

// What a line that reached the running search asks of it.
enum ListenEvent : int {
  HEARD_NOTHING,  // no line that acts: the search goes on
  HEARD_STOP,     // the search must stop now
  HEARD_REPLY,    // the expected reply or "ponderhit": the search becomes the engine's own
  HEARD_STATUS,   // ".": a status line is wanted
};

// Called by the search at its poll interval: takes in whatever standard input
// has ready, without waiting, and applies the rule to the lines not yet seen
// in this search, up to the first that acts. At the end of input a search
// with no end of its own (`endless`) must stop, since nothing else can stop it.
ListenEvent ListenForInput(bool endless);
// After a search that ended on its own while its rule still waits for
// something (pondering, UCI's "go infinite" and "go ponder"): listens, waiting
// for input, until a line stops it or brings the reply.
ListenEvent ListenUntilHeard();
// The pondering search waits for the reply with this text ("usermove TEXT").
void ExpectPonderReply(std::string_view moveText);
// The clock ("time N", centiseconds) of the last "time" line seen while
// pondering, or -1 when none came.
int PonderClock();
// A search begins: every waiting line is new to it.
void ListenFromStart();
// True when a whole line (or the end of input) is waiting.
bool InputWaiting();
// Waits, without a search, until a line or the end of input has arrived.
void WaitForInput();
