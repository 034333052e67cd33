// The command loop: reads one line at a time and runs the xboard protocol
// command (or console command) it names.
#include "frontend/command_loop.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/position_text.h"
#include "frontend/scan.h"
#include "frontend/self_tests.h"
#include "frontend/uci.h"
#include "frontend/xboard_analysis.h"
#include "frontend/xboard_commands.h"
#include "frontend/xboard_play.h"
#include "frontend/xboard_settings.h"
#include "frontend/xboard_thinking.h"

namespace {

// An input line holds at most 255 characters with its line end; a longer
// line arrives as several lines.
constexpr size_t LINE_LIMIT = 255;

}  // namespace

// The first word picks the command; the settings run in xboard_settings.
void RunCommand(XboardSession& x, std::string_view line) {
  line = CommandText(line);
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  if (word.empty()) return;  // an empty line, or one of blanks only

  const Command command = CommandOf(word);
  if (RunSetting(x, command, line)) {
    std::fflush(stdout);
    return;
  }
  switch (command) {
    case CMD_PERFT: RunPerft(x.shared.game);
    case CMD_TEST: RunTestSuite(x.shared);
    case CMD_NEW:
      x.ponderDue = false;
      ForgetSearchLimits(x);
      SetUpGame(x, START_FEN, true);
      break;
    case CMD_SETBOARD:
      x.ponderDue = false;
      TakeWord(line, FEN_BLANKS);  // the command word
      SetUpGame(x, line, false);
      break;
    case CMD_QUIT: std::exit(0);
    case CMD_FORCE: x.forceMode = true; break;
    case CMD_HINT: SendHint(x); break;
    case CMD_ANALYZE:
      EnsurePosition(x.shared.game, true);
      x.analyzeMode = true;
      break;
    case CMD_EXIT: x.analyzeMode = false; break;
    case CMD_STATUS:
      if (x.analyzeMode) PrintStatusLine(x.lastProgress);  // outside analysis "." says nothing
      break;
    case CMD_GO: EngineMove(x); break;
    case CMD_UNDO: TakeBack(x.shared.game, 1); break;
    case CMD_REMOVE: TakeBack(x.shared.game, 2); break;
    case CMD_RESULT:
      x.ponderDue = false;
      ReportResult(x);
      break;
    case CMD_USERMOVE: OpponentMove(x, line); break;
    case CMD_EXCLUDE: ChangeExclusions(x, line, true); break;
    case CMD_INCLUDE: ChangeExclusions(x, line, false); break;
    // "random" (no randomised play), "white" and "black" (the side to move
    // comes from the position alone), "?" with no search to stop, and
    // unknown words: nothing.
    default: break;
  }
  std::fflush(stdout);
}

// One pass per line: prompt (console mode only), read, run. Between lines
// the engine ponders after its move, and in analysis mode thinks until input
// arrives. The end of input ends the process like "quit".
void CommandLoop(XboardSession& x) {
  SetLineLimit(LINE_LIMIT, LongLines::SPLIT);
  bool firstCommand = true;  // "uci" as the first command switches to UCI for good
  for (;;) {
    // A ponder hit plays the engine's move and makes it due again: the next
    // pondering starts at once, while no line waits.
    while (x.ponderDue && !InputWaiting()) Ponder(x);
    if (x.analyzeMode && !InputWaiting()) {
      Analyse(x);
      continue;
    }
    if (!x.xboardMode) std::fputs("> ", stdout);
    std::fflush(stdout);
    const std::string_view line = NextCommandLine(x.shared.protocol);
    if (firstCommand) {
      std::string_view rest = line;
      const std::string_view word = TakeWord(rest);
      if (word == "uci") UciLoop(x.shared);
      firstCommand = word.empty();
    }
    RunCommand(x, line);
  }
}
