// The xboard protocol's game flow and pondering.
#include "frontend/xboard_play.h"

#include <cstdio>
#include <cstdlib>

#include "eval/evaluate.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/move_text.h"
#include "frontend/position_text.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "frontend/xboard_analysis.h"
#include "frontend/xboard_commands.h"
#include "frontend/xboard_settings.h"
#include "frontend/xboard_thinking.h"

namespace {

constexpr int MATE_ANNOUNCED = MateScore - 100;

// A search with no time limit at all (a depth from "sd" and no clock) still
// ends once the front end is gone: this long after "quit" or the end of input.
constexpr int64_t ORPHANED_SEARCH_MS = 60000;

// A line that reaches the engine's own search. The search runs to its own
// limit whatever arrives, and every line waits for its move, in its turn,
// so that a script piped in at once prints what it prints line by line; only
// "?" (move now) acts at once, whatever waits before it. "quit" waits too,
// but ends a strength level's held move, which is already found.
LineVerdict JudgeOwnMoveLine(Listener& listener, std::string_view line, const SearchProgress& progress) {
  switch (CommandOfLine(line)) {
    case CMD_MOVE_NOW:
      return LineVerdict::INTERRUPTS;
    case CMD_QUIT:
      if (progress.held) return LineVerdict::STOPS;
      NoteOrphaned(listener, progress);
      return LineVerdict::WAITS;
    default:
      return LineVerdict::WAITS;
  }
}

// The listening of the engine's own search that ends as `end` says.
void ListenAsOwnMove(Listener& listener, SearchEnd end) {
  listener.judge = JudgeOwnMoveLine;
  listener.listening = Listening::IN_TURN;
  listener.orphanLimitMs = end == SearchEnd::DEPTH ? ORPHANED_SEARCH_MS : -1;
  listener.orphanedAtMs = -1;
}

// The engine's own search from the game position; NO_MOVE when it has no move.
Move SearchOwnMove(XboardSession& x) {
  SearchRequest request = OwnMoveRequest(x);
  Listener listener;
  listener.protocol = &x;
  ListenAsOwnMove(listener, request.end);
  request.listener = {&listener, ShowThinking, Hear};
  return SearchGame(x, request).move;
}

// The engine has moved: it may ponder on the reply.
void AllowPonder(XboardSession& x) {
  x.ponderDue = true;
  x.ponderPly = x.shared.game.ply;
}

// The reply the engine expects after its own move: the table's move for the
// game position when it holds a legal one, else the move the generator
// orders first; NO_MOVE when the side to move has none.
Move ExpectedMove(Game& game) {
  if (!game.ready || game.refused) return NO_MOVE;
  if (const Move move = TableReply(game.position, game.mailbox, game.side, game.lastMove); move != NO_MOVE) {
    return move;
  }
  MoveList list;
  return OrderedMoves(game.position, game.mailbox, list, game.side, game.lastMove) > 0 ? list[0] : NO_MOVE;
}

// The engine's reply, played and shown: board, move line, score line.
void PlayReply(XboardSession& x, Move reply) {
  Game& game = x.shared.game;
  PlayGameMove(game, reply);
  PrintBoard(game.position, game.mailbox);
  SendMove(reply);
  std::printf("\neval score = %i\n", x.shared.last.score);
  std::fflush(stdout);
  AllowPonder(x);
}

// A line that reaches a pondering search: the expected reply ("usermove")
// turns it into the engine's own search, which then listens as one; "quit"
// ends the process at once; the settings that read no game ("time",
// "otim", "ping", "hard"), "hint" and lines that change nothing are answered
// while it goes on; any other line ends it (the command loop then takes the
// expected reply back before it runs that line).
LineVerdict JudgePonderLine(Listener& listener, std::string_view line, const SearchProgress&) {
  XboardSession& x = *static_cast<XboardSession*>(listener.protocol);
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  const Command command = CommandOf(word);
  switch (command) {
    case CMD_USERMOVE: {
      if (TakeWord(rest) != x.ponderedReply) return LineVerdict::STOPS;
      const SearchRequest own = OwnMoveRequest(x);
      listener.hit.end = own.end;
      listener.hit.time = own.time;
      ListenAsOwnMove(listener, own.end);
      return LineVerdict::PONDER_HIT;
    }
    case CMD_QUIT:
      std::exit(0);
    case CMD_HINT:
      std::printf("Hint: %s\n", x.ponderedReply.c_str());
      return LineVerdict::ANSWERED;
    case CMD_NONE:
      if (word.empty()) return LineVerdict::WAITS;
      return LineVerdict::ANSWERED;
    case CMD_TIME:
    case CMD_OTIM:
    case CMD_PING:
    case CMD_HARD:
      RunSetting(x, command, line);
      std::fflush(stdout);
      return LineVerdict::ANSWERED;
    case CMD_RANDOM:
    case CMD_WHITE:
    case CMD_BLACK:
    case CMD_STATUS:
    case CMD_MOVE_NOW:
      return LineVerdict::ANSWERED;  // nothing to do outside analysis and the engine's own search
    default:
      return LineVerdict::STOPS;
  }
}

}  // namespace

void SetUpGame(XboardSession& x, std::string_view fen, bool leaveForceMode) {
  Game& game = x.shared.game;
  game.ready = true;
  if (leaveForceMode) x.forceMode = false;
  if (const SetUpResult result = SetUpPosition(game, fen, {}, true); !result.Read()) {
    std::fputs("tellusererror Illegal position\n", stdout);
    PrintComment(x.shared.protocol, "%s", FenRefusalText(result.fen));
    game.refused = true;
    return;
  }
  x.autoReply = false;
}

SearchResult SearchGame(XboardSession& x, SearchRequest request) {
  const SearchResult result = ThinkAtLevel(x.shared, request);
  x.lastProgress = result.at;
  return result;
}

SearchRequest OwnMoveRequest(const XboardSession& x) {
  SearchRequest request;
  request.maxDepth = x.maxDepth;
  request.end = !x.clockGiven && x.depthGiven ? SearchEnd::DEPTH : SearchEnd::CLOCK;
  request.time = ClockMoveTime(x.shared);
  request.time.fixedMs = x.fixedMoveMs;
  request.time.nodesPerSecond = x.nodesPerSecond;
  request.useBook = x.shared.options.ownBook;
  request.listener.show = ShowThinking;
  request.excludedMoves = x.excluded.moves.data();
  request.excludedCount = ExcludedNow(x);
  return request;
}

// Out of force mode the engine takes the side to move and moves, as xboard
// means it; otherwise "go" moves only before the engine's first reply, so a
// stray "go" never makes it move twice. Only the move line is printed. After
// a refused set-up there is no position to move in, which the front end is told.
void EngineMove(XboardSession& x) {
  Game& game = x.shared.game;
  EnsurePosition(game, true);
  const bool forced = x.forceMode;
  x.forceMode = false;
  if (game.refused) {
    std::fputs("Error (illegal position): go\n", stdout);
    return;
  }
  if ((!forced && x.autoReply) || x.analyzeMode) return;
  const Move reply = SearchOwnMove(x);
  if (reply == NO_MOVE) return;
  PlayGameMove(game, reply);
  SendMove(reply);
  AllowPonder(x);
}

void OpponentMove(XboardSession& x, std::string_view line) {
  const std::string_view text = ScanArgument(line, "usermove");
  Game& game = x.shared.game;
  EnsurePosition(game, true);
  const Move move =
      game.refused ? NO_MOVE : ParseLegalMove(text, game.position, game.mailbox, game.side, game.lastMove);
  if (move == NO_MOVE) {
    std::printf("Illegal move: %.*s\n", int(text.size()), text.data());
    std::fflush(stdout);
    return;
  }
  PlayGameMove(game, move);
  PrintBoard(game.position, game.mailbox);
  if (x.forceMode || x.analyzeMode) return;

  x.autoReply = true;
  const Move reply = SearchOwnMove(x);
  if (reply != NO_MOVE) PlayReply(x, reply);
}

void SendHint(XboardSession& x) {
  const Move expected = ExpectedMove(x.shared.game);
  if (expected != NO_MOVE) std::printf("Hint: %s\n", MoveText(expected).c_str());
}

// The result text itself is not used; a mate is announced when the score
// is past MATE_ANNOUNCED: a mate within a hundred moves.
void ReportResult(const XboardSession& x) {
  if (x.shared.last.score > MATE_ANNOUNCED) std::fputs("\ncomputer mates\n", stdout);
}

// After the engine's move it plays the reply its table expects and searches
// the position after it, listening. When that reply comes, the search goes
// on as the engine's own under the clock as it then stands (or its result,
// when it had already ended, is played at once). A line that ends it makes
// the engine take the expected reply back, and the line is handled as usual
// (pondering starts again if that input played no move).
void Ponder(XboardSession& x) {
  Game& game = x.shared.game;
  if (!x.ponderMode || x.analyzeMode || x.forceMode || game.refused || !x.clockGiven || x.nodesPerSecond > 0 ||
      game.ply != x.ponderPly) {
    x.ponderDue = false;
    return;
  }
  if (InputWaiting()) return;  // input first; the chance stays while no move is played
  const Move expected = ExpectedMove(game);
  x.ponderDue = false;
  if (expected == NO_MOVE) return;
  x.ponderedReply = MoveText(expected);

  const SearchResult last = x.shared.last;
  PlayGameMove(game, expected);
  // The thinking lines leave the pondered move out, so it is named first.
  std::printf("Hint: %s\n", x.ponderedReply.c_str());
  SearchRequest request = OwnMoveRequest(x);
  request.end = SearchEnd::TOLD;
  Listener listener;
  listener.judge = JudgePonderLine;
  listener.protocol = &x;
  listener.listening = Listening::PROMPT;
  request.listener = {&listener, ShowThinking, Hear};
  const SearchResult result = SearchGame(x, request);
  bool hit = result.ponderHit;
  if (!hit && result.stop != StopReason::INPUT) hit = AwaitLines(listener, result.at) == HeardKind::PONDER_HIT;
  if (!hit) {
    TakeBack(game, 1);
    x.shared.last = last;
    AllowPonder(x);
    return;
  }
  // The reply came: it is the opponent's move, and the search's move answers it.
  PrintBoard(game.position, game.mailbox);
  x.autoReply = true;
  if (result.move != NO_MOVE) PlayReply(x, result.move);
}
