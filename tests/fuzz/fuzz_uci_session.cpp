// Fuzz target: a whole UCI session, as after a first line "uci": UciLoop
// from its start, its input arriving through a pipe while it searches and
// ponders, its answers checked; session_stream.h says how.
#include "session_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunSession(data, size, UciLoop, true);
  return 0;
}
