// The protocols' comment lines.
#include "frontend/report.h"

#include <cstdarg>
#include <cstdio>

// The prefix of the protocol in use, the text, the line end, flushed at once.
void PrintComment(Protocol protocol, const char* format, ...) {
  std::fputs(protocol == SPEAK_UCI ? "info string " : "# ", stdout);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// The two reasons that have always been said, as comments; the others say nothing.
void PrintBookMiss(Protocol protocol, const BookProbe& probe) {
  if (probe.answer == BookAnswer::NO_FILE) {
    PrintComment(protocol, "no %s found", probe.path);
  } else if (probe.answer == BookAnswer::NO_KEY) {
    PrintComment(protocol, "No Scuh Book-KEY: %llu", static_cast<unsigned long long>(probe.key));
  }
}
