// The xboard form of the search's lines.
#include "frontend/xboard_thinking.h"

#include <cstdio>

#include "board/build.h"
#include "frontend/move_text.h"
#include "frontend/report.h"

namespace {

// The first numbers of a thinking line: depth, score, centiseconds since the
// search started, nodes.
void PrintThinkingNumbers(const ThinkingLine& line) {
  const double seconds = double(line.elapsedMs) / 1000.0;
  // Ends in a blank and no line end: the caller adds the moves and closes the line.
  std::printf("%i %i %lld %lu ", line.depth, line.score, WholeNumber(seconds * 100.0),
              static_cast<unsigned long>(line.nodes));
}

}  // namespace

void ShowThinking(void*, const ThinkingLine& line) {
  if (line.kind == ThinkingKind::START) {
    std::printf("depth score time nodes move\n");
    return;
  }
  if (line.kind == ThinkingKind::BOOK) {
    // A length of 0 means the book gave no move, so line[0] must not be read.
    if (line.length == 0) return PrintBookMiss(SPEAK_XBOARD, *line.book);
    std::printf("# Bookmove:move %s\n", MoveText(line.line[0]).c_str());
    std::fflush(stdout);
    return;
  }
  PrintThinkingNumbers(line);
  std::printf("%s\n", MoveText(line.line[0]).c_str());
  // Standard output to a pipe is buffered in full, so without the flush the line could sit unseen
  // while the search runs on.
  std::fflush(stdout);
}

void ShowAnalysis(void* context, const ThinkingLine& line) {
  // The header and the book's lines have no variation to show and keep their one form.
  if (line.kind != ThinkingKind::ITERATION) {
    ShowThinking(context, line);
    return;
  }
  PrintThinkingNumbers(line);
  for (int i = 0; i < line.length; ++i) std::printf("%s%s", i > 0 ? " " : "", MoveText(line.line[i]).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void PrintStatusLine(const SearchProgress& at) {
  // Whole centiseconds, the rest cut off: 1239 ms gives 123. With moveNumber 12 of 30 moves, 18
  // are left.
  std::printf("stat01: %lld %lu %i %i %i", static_cast<long long>(at.elapsedMs / 10),
              static_cast<unsigned long>(at.nodes), at.depth, at.moveCount - at.moveNumber, at.moveCount);
  if (at.currentMove != NO_MOVE) std::printf(" %s", MoveText(at.currentMove).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}
