// Entry point: the start-up sequence, then the command loop.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "book/book.h"
#include "frontend/command_loop.h"
#include "frontend/engine_name.h"
#include "frontend/self_tests.h"
#include "search/timer.h"
#include "search/tt.h"

// Brings the process up in a fixed order and hands over to the command loop
// for good. "ENGINE bench", the one argument the program knows, runs the
// benchmark instead (as testing frameworks identify a build) and ends.
int main(int argc, char** argv) {
  const bool bench = argc == 2 && std::strcmp(argv[1], "bench") == 0;
  // 1. The process clock starts, and the streams are unbuffered, so that the
  //    front end sees every line at once.
  InitClocks();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  // 2. Attack and mask tables.
  InitBoardTables();
  // 3. The transposition table at the default size.
  TTAllocate();
  if (bench) {
    RunBench();
    return 0;
  }
  // 4. The opening book, if the working directory holds one.
  OpenBook();
  // 5. The banner.
  std::fputs("\n" ENGINE_NAME " by the Brenvar developers; GNU GPL v3 or later, no warranty\n"
             "A chess engine for xboard-protocol front ends; type \"xboard\" to leave console mode\n\n",
             stdout);
  // 6. An interrupt from the front end must not end the engine.
  std::signal(SIGINT, SIG_IGN);
  // 7. Never returns; the process ends through "quit", "perft", "test" or the end of input.
  CommandLoop();
}
