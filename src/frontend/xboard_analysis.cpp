// Analysis, its left-out moves and its status line.
#include "frontend/xboard_analysis.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/move_text.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "frontend/xboard_commands.h"
#include "frontend/xboard_thinking.h"

namespace {

// A line that reaches an analysis: "." is answered with a status line, "quit"
// ends the process at once, an empty line waits, any other line stops it.
LineVerdict JudgeAnalysisLine(Listener&, std::string_view line, const SearchProgress& progress) {
  switch (CommandOfLine(line)) {
    case CMD_STATUS:
      PrintStatusLine(progress);
      return LineVerdict::ANSWERED;
    case CMD_QUIT:
      std::exit(0);
    default:
      return TakeWord(line).empty() ? LineVerdict::WAITS : LineVerdict::STOPS;
  }
}

}  // namespace

int ExcludedNow(const XboardSession& x) {
  return x.excluded.at == x.shared.game.changes ? x.excluded.count : 0;
}

// The set of root moves the searches of this position consider. An illegal
// move is said in a comment and changes nothing.
void ChangeExclusions(XboardSession& x, std::string_view line, bool exclude) {
  std::string_view rest = line;
  TakeWord(rest);  // the command word
  const std::string_view text = TakeWord(rest);
  Game& game = x.shared.game;
  if (!game.ready || game.refused) return;
  Exclusions& excluded = x.excluded;
  excluded.count = ExcludedNow(x);
  excluded.at = game.changes;
  if (text == "all") {
    excluded.count =
        exclude ? OrderedMoves(game.position, game.mailbox, excluded.moves, game.side, game.lastMove) : 0;
    return;
  }
  const Move move = ParseLegalMove(text, game.position, game.mailbox, game.side, game.lastMove);
  if (move == NO_MOVE) {
    PrintComment(x.shared.protocol, "%s: %.*s is not a legal move", exclude ? "exclude" : "include",
                 int(text.size()), text.data());
    return;
  }
  Move* const end = excluded.moves.data() + excluded.count;
  Move* const at = std::find_if(excluded.moves.data(), end, [&](Move m) { return SameMove(m, move); });
  if (exclude && at == end) excluded.moves[excluded.count++] = move;
  if (!exclude && at != end) *at = excluded.moves[--excluded.count];
}

// The game position searched without a time limit, the thinking printed, no
// move played, until a line arrives; then the command loop takes the line
// and the analysis starts again.
void Analyse(XboardSession& x) {
  if (x.shared.game.ready && !x.shared.game.refused) {
    SearchRequest request;
    request.maxDepth = x.maxDepth;
    request.end = SearchEnd::TOLD;
    request.useBook = x.shared.options.ownBook;
    Listener listener;
    listener.judge = JudgeAnalysisLine;
    listener.protocol = &x;
    listener.listening = Listening::PROMPT;
    request.listener = {&listener, ShowAnalysis, Hear};
    request.excludedMoves = x.excluded.moves.data();
    request.excludedCount = ExcludedNow(x);
    const SearchResult result = ThinkAtLevel(x.shared, request);
    x.lastProgress = result.at;
    if (result.move != NO_MOVE && result.stop == StopReason::INPUT) return;
  }
  while (!InputWaiting()) WaitForMoreInput();
}
