// The protocol of the run and its comment lines.
#include "board/report.h"

#include <cstdarg>
#include <cstdio>

#include "board/notation.h"

// Speaking is read afresh for each line printed, so changing it affects only later output.
Protocol Speaking = SPEAK_XBOARD;

void PrintComment(const char* format, ...) {
  std::fputs(Speaking == SPEAK_UCI ? "info string " : "# ", stdout);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputs("\n", stdout);
  // Stdout is fully buffered when it is a pipe, so an unflushed line could sit unseen by the
  // program reading it.
  std::fflush(stdout);
}

void PrintBookMove(Move move) {
  if (Speaking == SPEAK_UCI) {
    PrintComment("book move %s", MoveText(move).c_str());
  } else {
    std::printf("# Bookmove:move %s\n", MoveText(move).c_str());
    std::fflush(stdout);
  }
}
