// Fuzz target: a whole UCI session, as after a first line "uci": UciLoop
// from its start, its input arriving through a pipe while it searches and
// ponders, its answers checked; session_stream.h says how.
#include "session_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh shared record, as the xboard loop hands it on a first "uci".
  RunSession(data, size, [] {
    Session shared;
    UciLoop(shared);
  }, true);
  return 0;
}
