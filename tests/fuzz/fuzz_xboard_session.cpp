// Fuzz target: a whole session of the xboard command loop (the console, and
// UCI when the first line is "uci"), its input arriving through a pipe while
// it searches, ponders and analyses, its answers checked; session_stream.h
// says how.
#include "session_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh session record, as main makes it.
  RunSession(data, size, [] {
    XboardSession session;
    CommandLoop(session);
  }, false);
  return 0;
}
