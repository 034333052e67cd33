// The UCI protocol: the same game, search, book and table as the xboard
// mode, spoken in UCI's commands and lines. A run speaks it when its first
// command is "uci".
#include "frontend/uci.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/options.h"
#include "frontend/input.h"
#include "frontend/move_text.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "frontend/self_tests.h"
#include "frontend/session.h"
#include "search/strength.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

// A UCI line can be long: "position startpos moves ..." carries the whole
// game. A longer line than the buffer holds is refused whole.
constexpr size_t UCI_LINE_LIMIT = INPUT_BUFFER_SIZE - 1;

// The commands, by their first word.
enum UciCommand : int {
  UCI_NONE,  // a word the engine does not know: ignored
  UCI_UCI, UCI_ISREADY, UCI_SETOPTION, UCI_NEWGAME, UCI_POSITION, UCI_GO, UCI_BENCH, UCI_QUIT, UCI_STOP,
  UCI_PONDERHIT, UCI_DEBUG, UCI_REGISTER,
};
struct UciWord {
  std::string_view word;
  UciCommand command;
};
constexpr std::array<UciWord, 12> UCI_WORDS = {{
    {"uci", UCI_UCI},           {"isready", UCI_ISREADY}, {"setoption", UCI_SETOPTION},
    {"ucinewgame", UCI_NEWGAME}, {"position", UCI_POSITION}, {"go", UCI_GO},
    {"bench", UCI_BENCH},       {"quit", UCI_QUIT},       {"stop", UCI_STOP},
    {"ponderhit", UCI_PONDERHIT}, {"debug", UCI_DEBUG},   {"register", UCI_REGISTER},
}};

UciCommand UciCommandOf(std::string_view word) {
  for (const UciWord& entry : UCI_WORDS) {
    if (word == entry.word) return entry.command;
  }
  return UCI_NONE;
}

// "uci": who the engine is and what it can be set to.
void Identify() {
  std::fputs("id name " ENGINE_NAME "\n"
             "id author the Brenvar developers\n",
             stdout);
  AnnounceOptions(OptionProtocol::UCI);
  std::fputs("uciok\n", stdout);
}

// "setoption name NAME [value VALUE]": NAME is the words up to "value", in
// any blanks (one space between its words as it is read), VALUE the rest
// without the blanks around it. The table of options reads the value.
void SetOption(UciSession& uci, std::string_view rest) {
  if (TakeWord(rest) != "name") return;
  std::string name;
  std::string_view value;
  for (std::string_view word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
    if (word == "value") {
      SkipBlanks(rest);
      value = rest;
      while (!value.empty() && COMMAND_BLANKS.find(value.back()) != std::string_view::npos) value.remove_suffix(1);
      break;
    }
    if (!name.empty()) name += ' ';
    name += word;
  }
  SetOptionByName(uci.shared, OptionProtocol::UCI, name, value);
}

// "position startpos|fen FEN [moves M ...]": a FEN the engine cannot play or
// a move that is not legal leaves the game as it was, and says why.
void SetPosition(Session& shared, std::string_view rest) {
  const std::string_view kind = TakeWord(rest);
  std::string_view fen;
  if (kind == "startpos") {
    fen = START_FEN;
  } else if (kind == "fen") {
    SkipBlanks(rest);
    const size_t at = rest.find("moves");
    fen = rest.substr(0, at);
    rest.remove_prefix(at == std::string_view::npos ? rest.size() : at);
  } else {
    PrintComment(shared.protocol, "position: startpos or fen expected");
    return;
  }
  std::string_view moves = rest;
  const std::string_view word = TakeWord(moves);
  if (!word.empty() && word != "moves") {
    PrintComment(shared.protocol, "position: moves expected, not %.*s", int(word.size()), word.data());
    return;
  }
  const SetUpResult result = SetUpPosition(shared.game, fen, moves, false);
  if (result.fen != FEN_READ) {
    PrintComment(shared.protocol, "position: illegal position (%s): the position stays as it was",
                 FenRefusalText(result.fen));
  } else if (!result.badMove.empty()) {
    PrintComment(shared.protocol, "position: illegal move %.*s: the position stays as it was",
                 int(result.badMove.size()), result.badMove.data());
  }
}

// The reply the engine expects after `move`: the table's move in the
// position after it, when that is legal there.
Move PonderMove(const Game& game, Move move) {
  Position pos = game.position;
  Mailbox mailbox = game.mailbox;
  MakeMove(pos, mailbox, move, game.side, WITH_KEY, game.lastMove);
  return TableReply(pos, mailbox, game.side ^ 1, move);
}

// "searchmoves M ...": the legal moves that follow become the only root
// moves; the first word that is not one ends the list and is read as the
// next parameter.
int ReadSearchMoves(Game& game, std::string_view& rest, MoveList& onlyMoves) {
  int count = 0;
  for (std::string_view next = rest;; rest = next) {
    const std::string_view text = TakeWord(next);
    const Move move =
        text.empty() ? NO_MOVE : ParseLegalMove(text, game.position, game.mailbox, game.side, game.lastMove);
    if (move == NO_MOVE) return count;
    if (count < MAX_MOVES) onlyMoves[count++] = move;
  }
}


// Reads the "go" parameters. The clock of the side to move gives the same
// budget and emergency stop as "time" does in the xboard mode (a clock below
// 0, as a GUI may send after a delay, counts as 0), shared among the moves
// of "movestogo"; with only the other side's clock given, the mover's counts
// as spent (its first iteration still runs). "movetime" is a fixed time a
// move, "nodes" an exact node limit, "depth" the deepest iteration, "mate M"
// the depth of a mate in M; "infinite", "ponder", or no limit at all: until
// "stop". Unknown words and the numbers after them are passed over. Only a
// game's move (a clock, "movetime", or no limit) may come from the book:
// the other limits ask for a search.
GoCommand ReadGo(UciSession& uci, std::string_view rest) {
  GoCommand go;
  SearchRequest& request = go.request;
  request.maxDepth = MAX_DEPTH_DEFAULT;
  int64_t clock[2] = {0, 0}, increment[2] = {0, 0};
  bool clocked[2] = {false, false}, limited = false, infinite = false, searchAsked = false;
  int64_t fixedMs = -1;
  int movesToGo = 0;
  for (std::string_view word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
    if (word == "infinite" || word == "ponder") {
      (word == "ponder" ? go.ponder : infinite) = true;
      continue;
    }
    if (word == "searchmoves") {
      request.onlyCount = ReadSearchMoves(uci.shared.game, rest, uci.onlyMoves);
      request.onlyMoves = uci.onlyMoves.data();
      continue;
    }
    int64_t value = 0;
    if (!TakeDecimal(rest, 1, value)) continue;  // an unknown word, or a parameter without its number
    const int colour = word[0] == 'b' ? BLACK : WHITE;
    if (word == "winc" || word == "binc") {
      increment[colour] = value;
      continue;
    }
    if (word == "movestogo") {
      movesToGo = int(std::clamp<int64_t>(value, 0, INT32_MAX));
      continue;
    }
    if (word == "wtime" || word == "btime") clock[colour] = value, clocked[colour] = true;
    else if (word == "movetime") fixedMs = std::max<int64_t>(0, value);
    else if (word == "depth") request.maxDepth = int(std::clamp<int64_t>(value, 0, INT32_MAX));
    else if (word == "nodes") request.nodeLimit = uint32_t(std::clamp<int64_t>(value, 1, UINT32_MAX));
    else if (word == "mate") request.maxDepth = int(std::clamp<int64_t>(2 * value, 1, request.maxDepth));
    else continue;  // unknown words with a number: no limit
    limited = true;
    searchAsked = searchAsked || (word != "wtime" && word != "btime" && word != "movetime");
  }
  const int side = uci.shared.game.side;
  // UCI's clock comes in milliseconds: the first iteration, which costs far
  // less than one, runs however short the clock, unless nothing is left of
  // it once the Move Overhead is kept back; a clock that only the other
  // side was given is taken as spent, but its first iteration runs.
  request.sureDepth = clocked[side] && clock[side] > uci.shared.options.moveOverheadMs ? 1 : 0;
  if (!clocked[side] && clocked[side ^ 1]) {
    clocked[side] = true;
    clock[side] = 0;
    request.sureDepth = 1;
  }
  if (clocked[side]) {
    SetClock(uci.shared, int(std::clamp<int64_t>(clock[side] / 10, 0, INT32_MAX)), increment[side], movesToGo);
  } else {
    uci.shared.clock.emergencyMs = -1;  // no clock: the other limits alone
  }
  request.time = ClockMoveTime(uci.shared);
  request.time.fixedMs = fixedMs;
  go.ownEnd = clocked[side] || fixedMs >= 0 ? SearchEnd::CLOCK : SearchEnd::DEPTH;
  request.end = infinite || go.ponder || !limited ? SearchEnd::TOLD : go.ownEnd;
  go.gameMove = !infinite && !go.ponder && !searchAsked;
  return go;
}

// A line that reaches a running search. "isready" is answered and "quit"
// stops the search at once, whatever waits before them; "stop" ends the
// search and is spent, and "ponderhit" makes a pondering search the
// engine's own, unless a "go" waits before them: they are that go's, and
// wait with it. A "go" ends a search that only a stop could end (it would
// wait for ever otherwise), and waits for any other. An empty line or an
// unknown word is dropped as the command loop would drop it, and any other
// command waits for the search's end.
LineVerdict JudgeUciLine(Listener& listener, std::string_view line, const SearchProgress&) {
  UciSession& uci = *static_cast<UciSession*>(listener.protocol);
  GoCommand& going = uci.going;
  switch (UciCommandOf(TakeWord(line))) {
    case UCI_ISREADY:
      std::fputs("readyok\n", stdout);
      std::fflush(stdout);
      return LineVerdict::ANSWERED;
    case UCI_QUIT:
      return LineVerdict::STOPS;
    case UCI_STOP:
      return uci.goQueued ? LineVerdict::WAITS : LineVerdict::INTERRUPTS;
    case UCI_PONDERHIT:
      if (uci.goQueued) return LineVerdict::WAITS;
      if (!going.ponder) return LineVerdict::ANSWERED;
      going.ponder = false;
      going.request.end = going.ownEnd;
      listener.hit.end = going.ownEnd;
      listener.hit.time = going.request.time;
      return LineVerdict::PONDER_HIT;
    case UCI_NONE:
      return LineVerdict::ANSWERED;
    case UCI_GO:
      if (going.request.end == SearchEnd::TOLD) return LineVerdict::STOPS;
      uci.goQueued = true;
      return LineVerdict::WAITS;
    default:
      return LineVerdict::WAITS;
  }
}

// The moves of `line` after which the side to move in the game position is
// checkmated, or 0 when the line does not end in checkmate.
int MatingLength(const Game& game, const Move* line, int length) {
  Position pos = game.position;
  Mailbox mailbox = game.mailbox;
  int side = game.side;
  Move previous = game.lastMove;
  for (int i = 0; i < length; ++i) {
    MakeMove(pos, mailbox, line[i], side, WITH_KEY, previous);
    previous = line[i];
    side ^= 1;
  }
  MoveList list;
  if (length == 0 || !InCheck(pos, side) || GenerateMoves(pos, mailbox, list, side, previous) > 0) return 0;
  return length;
}

// UCI's score: centipawns, or beyond the mate threshold the moves to mate
// that the printed line shows (negative when the engine is the side that is
// mated). The search's mate scores do not count the plies exactly, so a mate
// score is printed as a mate only when its line ends in checkmate by the
// side that the score says wins; otherwise it stays in centipawns as the
// search gave it, beyond every evaluation: still a win (or a loss), with no
// distance claimed.
void PrintUciScore(const Game& game, int score, const Move* line, int length) {
  const int plies = score > MateThreshold || score < -MateThreshold ? MatingLength(game, line, length) : 0;
  if (score > MateThreshold && plies % 2 == 1) {
    std::printf("score mate %i", (plies + 1) / 2);
  } else if (score < -MateThreshold && plies > 0 && plies % 2 == 0) {
    std::printf("score mate %i", -plies / 2);
  } else {
    std::printf("score cp %i", score);
  }
}

// "info depth D [multipv I] score S nodes N nps X time T", without its line
// end; "multipv" only while MultiPV asks for more than one line. The score's
// line of moves decides whether a mate is printed as one.
void PrintInfoNumbers(const UciSession& uci, int depth, int number, int score, const Move* line, int length,
                      const char* bound, uint32_t nodes, int64_t ms) {
  std::printf("info depth %i ", depth);
  if (uci.shared.options.multiPv > 1) std::printf("multipv %i ", number);
  PrintUciScore(uci.shared.game, score, line, length);
  std::printf("%s nodes %lu nps %llu time %lld", bound, static_cast<unsigned long>(nodes),
              static_cast<unsigned long long>(uint64_t(nodes) * 1000 / uint64_t(std::max<int64_t>(ms, 1))),
              static_cast<long long>(ms));
}

// An iteration's "info" line with its line of moves, and what the book
// said as an "info string"; nothing else is shown.
void ShowUci(void* context, const ThinkingLine& line) {
  const UciSession& uci = *static_cast<const UciSession*>(static_cast<Listener*>(context)->protocol);
  if (line.kind == ThinkingKind::BOOK) {
    if (line.length == 0) return PrintBookMiss(uci.shared.protocol, *line.book);
    return PrintComment(uci.shared.protocol, "book move %s", MoveText(line.line[0]).c_str());
  }
  if (line.kind != ThinkingKind::ITERATION) return;
  PrintInfoNumbers(uci, line.depth, line.number, line.score, line.line, line.length, "", line.nodes, line.elapsedMs);
  std::fputs(" pv", stdout);
  for (int i = 0; i < line.length; ++i) std::printf(" %s", MoveText(line.line[i]).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// The score of a search that printed none, so that every "bestmove" has one
// before it: a book move the position's static score, a mated or stalemated
// root mate 0 or 0, an unsearched move the pieces' values; and the move a
// stop took from an iteration that had not finished, with the bound it beat.
void ShowUnprintedScore(const UciSession& uci, const SearchResult& result) {
  const Game& game = uci.shared.game;
  if (result.fromBook) {
    Position pos = game.position;
    Mailbox mailbox = game.mailbox;
    const int score = Evaluate(pos, mailbox, game.side, 0);
    PrintInfoNumbers(uci, 0, 1, game.side == BLACK ? -score : score, nullptr, 0, "", 0, 0);
    std::printf(" pv %s\n", MoveText(result.move).c_str());
  } else if (result.move == NO_MOVE) {
    std::printf("info depth 0 score %s\n", InCheck(game.position, game.side) ? "mate 0" : "cp 0");
  } else if (result.failHigh) {
    PrintInfoNumbers(uci, result.at.depth, 1, result.score, &result.move, 1, result.lowerBound ? " lowerbound" : "",
                     result.at.nodes, result.at.elapsedMs);
    std::printf(" pv %s\n", MoveText(result.move).c_str());
  } else if (result.depth == 0) {
    // The pieces' square values, White's total less Black's: the static
    // score without its pawn and king terms, which only the search needs.
    const int score = EvalSumsOf(game.position).squares;
    PrintInfoNumbers(uci, 0, 1, game.side == BLACK ? -score : score, nullptr, 0, "", result.at.nodes,
                     result.at.elapsedMs);
    std::fputs("\n", stdout);
  }
}

// "go": one search of the game position, then exactly one "bestmove". A
// search that has ended while the GUI still waits (infinite, or pondering)
// holds its move until "stop" or "ponderhit".
void Go(UciSession& uci, std::string_view rest) {
  EnsurePosition(uci.shared.game, false);
  uci.going = ReadGo(uci, rest);
  uci.goQueued = false;
  const OptionValues& options = uci.shared.options;
  SearchRequest request = uci.going.request;
  request.useBook = options.ownBook && uci.going.gameMove && options.multiPv == 1;
  request.lines = options.multiPv;
  Listener listener;
  listener.judge = JudgeUciLine;
  listener.protocol = &uci;
  listener.listening = Listening::PROMPT;
  request.listener = {&listener, ShowUci, Hear};
  const SearchResult result = ThinkAtLevel(uci.shared, request);
  if (request.end == SearchEnd::TOLD && !result.ponderHit && result.stop != StopReason::INPUT) {
    AwaitLines(listener, result.at);
  }
  ShowUnprintedScore(uci, result);
  if (result.move == NO_MOVE) {
    std::fputs("bestmove 0000\n", stdout);
  } else {
    const Move reply = PonderMove(uci.shared.game, result.move);
    std::printf("bestmove %s", MoveText(result.move).c_str());
    if (reply != NO_MOVE) std::printf(" ponder %s", MoveText(reply).c_str());
    std::fputs("\n", stdout);
  }
  std::fflush(stdout);
}

}  // namespace

void RunUciCommand(UciSession& uci, std::string_view line) {
  line = CommandText(line);
  std::string_view rest = line;
  switch (UciCommandOf(TakeWord(rest))) {
    case UCI_UCI: Identify(); break;
    case UCI_ISREADY: std::fputs("readyok\n", stdout); break;
    case UCI_SETOPTION: SetOption(uci, rest); break;
    case UCI_NEWGAME: TTClear(); break;
    case UCI_POSITION: SetPosition(uci.shared, rest); break;
    case UCI_GO: Go(uci, rest); break;
    case UCI_BENCH:
      RunBench();
      uci.shared.game.ready = false;  // the next search sets the game up afresh
      break;
    case UCI_QUIT: std::exit(0);
    // "stop" and "ponderhit" outside a search, and the rest: nothing.
    case UCI_STOP: case UCI_PONDERHIT: case UCI_DEBUG: case UCI_REGISTER: case UCI_NONE: break;
  }
  std::fflush(stdout);
}

void StartUci(UciSession& uci) {
  uci.shared.protocol = SPEAK_UCI;
  uci.shared.options.moveOverheadMs = UciDefaultOf("Move Overhead");
  SetLineLimit(UCI_LINE_LIMIT, LongLines::REFUSE);
}

void UciLoop(Session& shared) {
  UciSession uci{shared};
  StartUci(uci);
  std::fputs("\n", stdout);  // the console prompt stands before the first line
  RunUciCommand(uci, "uci");
  for (;;) RunUciCommand(uci, NextCommandLine(uci.shared.protocol));
}
