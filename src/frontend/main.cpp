// Entry point: the command line, the start-up sequence, then the command loop.
#include <csignal>
#include <cstdio>
#include <string_view>

#include "board/attacks.h"
#include "book/book.h"
#include "frontend/command_loop.h"
#include "frontend/engine_name.h"
#include "frontend/self_tests.h"
#include "search/tt.h"

namespace {

// What the command line asks for.
enum class Request { ENGINE, BENCH, HELP, VERSION, REFUSED };

// The program's name as it was started, without its directory, for the help and the refusals.
std::string_view ProgramName(int argc, char** argv) {
  const std::string_view path = argc > 0 && argv[0] ? argv[0] : "engine-x64";
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads the command line: no argument, or exactly one of the known ones.
// Anything else is refused on standard error.
Request ReadCommandLine(int argc, char** argv) {
  if (argc <= 1) return Request::ENGINE;
  const std::string_view name = ProgramName(argc, argv), arg = argv[1];
  if (argc > 2) {
    std::fprintf(stderr, "%.*s: unexpected argument '%s' after '%s' (try --help)\n", int(name.size()), name.data(),
                 argv[2], argv[1]);
    return Request::REFUSED;
  }
  if (arg == "bench") return Request::BENCH;
  if (arg == "--help") return Request::HELP;
  if (arg == "--version") return Request::VERSION;
  std::fprintf(stderr, "%.*s: unknown argument '%s' (try --help)\n", int(name.size()), name.data(), argv[1]);
  return Request::REFUSED;
}

// The answer to --help: what the program accepts.
void PrintHelp(std::string_view name) {
  std::printf("Usage: %.*s [bench | --help | --version]\n", int(name.size()), name.data());
  std::fputs(
      ENGINE_NAME ", a chess engine for xboard and UCI front ends.\n"
      "\n"
      "  (no argument)  play over standard input and output: the console, the\n"
      "                 xboard protocol after \"xboard\", UCI when the first line\n"
      "                 is \"uci\"\n"
      "  bench          search the benchmark positions and print \"N nodes X nps\"\n"
      "  --help         print this help and exit\n"
      "  --version      print the engine's name and version and exit\n",
      stdout);
}

}  // namespace

// Brings the process up in a fixed order and hands over to the command loop
// for good. "ENGINE bench" runs the benchmark instead (as testing frameworks
// identify a build) and ends; --help and --version answer before anything
// starts; any other argument is refused with status 2.
int main(int argc, char** argv) {
  const Request request = ReadCommandLine(argc, argv);
  if (request == Request::REFUSED) return 2;
  if (request == Request::HELP) {
    PrintHelp(ProgramName(argc, argv));
    return 0;
  }
  if (request == Request::VERSION) {
    std::fputs(ENGINE_NAME "\n", stdout);
    return 0;
  }
  const bool bench = request == Request::BENCH;
  // 1. The streams are unbuffered, so that the front end sees every line at
  //    once (the process clock started with the process).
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
  // The session holds the game's key history and moves: too large for the
  // web build's small stack, so it lives for the whole process instead.
  static XboardSession session;
  CommandLoop(session);
}
