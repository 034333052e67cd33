// Fuzz target: arbitrary bytes as command input, split into lines the way the
// command loop reads them. An input whose first line is "uci" is spoken in
// UCI, as a run of the engine whose first command is "uci"; any other input
// goes to the xboard command loop. Commands that end the process or run the
// benchmark are skipped, and the depth and time settings are kept small so
// every search stays short. Standard input is at its end, so a search with
// no end of its own ("go infinite", "go ponder", analysis) stops at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "board/attacks.h"
#include "book/book.h"
#include "frontend/command_loop.h"
#include "frontend/report.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "frontend/xboard_session.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

constexpr size_t LINE_LIMIT = 255;
// The largest number a UCI "go" line keeps: depth 2, 2 nodes, 2 ms.
constexpr int64_t GO_NUMBER_LIMIT = 2;

constexpr std::string_view BLANKS = " \t\r\n\v\f";

// The first blank-delimited word of a line.
std::string_view FirstWord(std::string_view line) {
  const size_t start = line.find_first_not_of(BLANKS);
  if (start == std::string_view::npos) return {};
  const size_t end = line.find_first_of(BLANKS, start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A UCI "go" line whose numbers are at most GO_NUMBER_LIMIT. The engine reads
// a number only at the start of a word (a sign, digits, a fraction); each such
// number above the limit becomes the limit, whatever word it follows, so no
// depth, node count, clock or increment can make the search long.
std::string CappedGo(std::string_view line) {
  std::string capped;
  size_t i = 0;
  while (i < line.size()) {
    const bool wordStart = i == 0 || BLANKS.find(line[i - 1]) != std::string_view::npos;
    if (!wordStart || BLANKS.find(line[i]) != std::string_view::npos) {
      capped += line[i++];
      continue;
    }
    size_t end = i + (line[i] == '+' || line[i] == '-');
    const bool negative = line[i] == '-';
    int64_t whole = 0;
    const size_t digits = end;
    while (end < line.size() && IsDigit(line[end])) whole = std::min<int64_t>(whole * 10 + (line[end++] - '0'), 1000);
    if (end == digits || negative || whole <= GO_NUMBER_LIMIT) {
      capped += line[i++];
      continue;
    }
    if (end < line.size() && line[end] == '.') {
      ++end;
      while (end < line.size() && IsDigit(line[end])) ++end;
    }
    capped += std::to_string(GO_NUMBER_LIMIT);
    i = end;
  }
  return capped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InitBoardTables();
    HashMemoryMB = 1;
    TTAllocate();
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "r", stdin);
    return true;
  }();
  (void)ready;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view first = input.substr(0, std::min(input.find('\n'), LINE_LIMIT));
  const bool uci = FirstWord(first.substr(0, first.find('\0'))) == "uci";
  // Fresh protocol records for each input, as the engine starts with them.
  XboardSession session;
  UciSession uciSession{session.shared};
  if (uci) StartUci(uciSession);
  session.maxDepth = std::min(session.maxDepth, 2);
  while (!input.empty()) {
    size_t length = std::min(input.find('\n'), input.size() - 1) + 1;
    length = std::min(length, LINE_LIMIT);
    const std::string_view line = input.substr(0, length);
    input.remove_prefix(length);
    const std::string_view word = FirstWord(line.substr(0, line.find('\0')));
    if (word == "quit" || word == "perft" || word == "test" || (uci && word == "bench")) continue;
    if (!uci) {
      RunCommand(session, line);
    } else if (word == "go") {
      RunUciCommand(uciSession, CappedGo(line));
    } else {
      RunUciCommand(uciSession, line);
    }
    session.maxDepth = std::min(session.maxDepth, 2);
    session.shared.clock.budgetMs = std::min(session.shared.clock.budgetMs, 20);
    if (HashMemoryMB > 16) {
      HashMemoryMB = 1;
      TTAllocate();
    }
  }
  return 0;
}
