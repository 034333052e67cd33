// Fuzz target: arbitrary bytes as command input, split into lines the way the
// command loop reads them. Commands that end the process are skipped, and the
// depth and time settings are kept small so every search stays short.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "board/attacks.h"
#include "book/book.h"
#include "frontend/command_loop.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

constexpr size_t LINE_LIMIT = 255;

// The first blank-delimited word of a line.
std::string_view FirstWord(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t\r\n\v\f");
  if (start == std::string_view::npos) return {};
  const size_t end = line.find_first_of(" \t\r\n\v\f", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InitBoardTables();
    HashMemoryMB = 1;
    TTAllocate();
    std::freopen("/dev/null", "w", stdout);
    return true;
  }();
  (void)ready;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    size_t length = std::min(input.find('\n'), input.size() - 1) + 1;
    length = std::min(length, LINE_LIMIT);
    const std::string_view line = input.substr(0, length);
    input.remove_prefix(length);
    const std::string_view word = FirstWord(line.substr(0, line.find('\0')));
    if (word == "quit" || word == "perft" || word == "test") continue;
    RunCommand(line);
    MaxDepth = std::min(MaxDepth, 2);
    MoveTimeBudget = std::min(MoveTimeBudget, 20);
    if (HashMemoryMB > 16) {
      HashMemoryMB = 1;
      TTAllocate();
    }
  }
  return 0;
}
