// The WebAssembly build's input device: the bytes come from JavaScript
// (src/web/input.js), which has them from the page's messages or from node's
// standard input. The descriptor is not used: there is one input.
#include <algorithm>
#include <cerrno>
#include <climits>

#include "frontend/input_device.h"

// Defined in src/web/input.js.
extern "C" int brenvar_input_wait(int waitMs);
extern "C" int brenvar_input_read(char* to, int size);

int WaitReadable(int, int waitMs) { return brenvar_input_wait(waitMs); }

ssize_t ReadBytes(int, char* to, size_t size) {
  const int n = brenvar_input_read(to, int(std::min<size_t>(size, INT_MAX)));
  if (n < 0) errno = EAGAIN;
  return n;
}
