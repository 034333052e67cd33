// The UCI protocol: the same game, search, book and table as the xboard
// mode, spoken in UCI's commands and lines. A run speaks it when its first
// command is "uci".
#include "frontend/uci.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/engine_name.h"
#include "frontend/game.h"
#include "frontend/move_text.h"
#include "board/report.h"
#include "frontend/scan.h"
#include "frontend/self_tests.h"
#include "search/listen.h"
#include "search/search.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

// A UCI line can be long: "position startpos moves ..." carries the whole game.
constexpr size_t UCI_LINE_SIZE = INPUT_BUFFER_SIZE;

constexpr std::string_view START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Whether the GUI has said it will ponder ("setoption name Ponder").
bool PonderOption = false;

// "uci": who the engine is and what it can be set to.
void Identify() {
  std::fputs("id name " ENGINE_NAME "\n"
             "id author the Brenvar developers\n"
             "option name Hash type spin default 64 min 1 max 2047\n"
             "option name Clear Hash type button\n"
             "option name Ponder type check default false\n"
             "uciok\n",
             stdout);
}

// Lower-case copy, for option names and values, which GUIs write in any case.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// "setoption name NAME [value VALUE]"; a NAME may hold blanks. Unknown
// options are ignored.
void SetOption(std::string_view rest) {
  if (TakeWord(rest) != "name") return;
  SkipBlanks(rest);
  const size_t at = rest.find(" value ");
  std::string_view value = at == std::string_view::npos ? std::string_view() : rest.substr(at + 7);
  std::string_view name = rest.substr(0, at);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  const std::string option = Lower(name);
  if (option == "hash") {
    int megabytes = HashMemoryMB;
    if (!TakeInt(value, false, megabytes)) return;
    if (!TTResize(megabytes)) {
      PrintComment("Hash %i MB cannot be used; the table keeps %llu MB", megabytes,
                   static_cast<unsigned long long>(TTEntryCount() / TT_ENTRIES_PER_MB));
    }
  } else if (option == "clear hash") {
    TTClear();
  } else if (option == "ponder") {
    PonderOption = Lower(TakeWord(value)) == "true";
  }
}

// "position startpos|fen FEN [moves M ...]": the whole position is checked
// first, on a copy; a FEN the engine cannot play or a move that is not legal
// leaves the game as it was, and says why.
void SetPosition(std::string_view rest) {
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
    PrintComment("position: startpos or fen expected");
    return;
  }
  std::string_view moves = rest;
  const std::string_view word = TakeWord(moves);
  if (!word.empty() && word != "moves") {
    PrintComment("position: moves expected, not %.*s", int(word.size()), word.data());
    return;
  }

  FenPosition check;
  const FenRefusal refusal = ReadFen(fen, WHITE, check);
  if (refusal != FEN_READ) {
    PrintComment("position: illegal position (%s): the position stays as it was", FenRefusalText(refusal));
    return;
  }
  std::string_view list = moves;
  int side = check.side;
  Move last = check.lastMove;
  for (std::string_view text = TakeWord(list); !text.empty(); text = TakeWord(list)) {
    const Move move = ParseLegalMove(text, check.pos, check.mailbox, side, last);
    if (move == NO_MOVE) {
      PrintComment("position: illegal move %.*s: the position stays as it was", int(text.size()), text.data());
      return;
    }
    MakeMove(check.pos, check.mailbox, move, side, WITH_KEY, last);
    side ^= 1;
    last = move;
  }

  // Everything reads: the game itself, its key history from the set-up on.
  SetGamePosition(fen);
  PositionReady = 1;
  PositionRefused = 0;
  StartGame();
  for (std::string_view text = TakeWord(moves); !text.empty(); text = TakeWord(moves)) {
    PlayGameMove(ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove));
  }
}

// The reply the engine expects after `move`: the table's move in the
// position after it, when that is legal there.
Move PonderMove(Move move) {
  Position pos = GamePosition;
  Mailbox mailbox = GameMailbox;
  MakeMove(pos, mailbox, move, SideToMove, WITH_KEY, LastMove);
  const TTEntry* entry = TTProbe(pos[HASH_KEY]);
  if (entry == nullptr || entry->move == NO_MOVE) return NO_MOVE;
  return ParseLegalMove(MoveText(entry->move), pos, mailbox, SideToMove ^ 1, move);
}

// "searchmoves M ...": the legal moves that follow become the only root
// moves; the first word that is not one ends the list and is read as the
// next parameter.
void ReadSearchMoves(std::string_view& rest) {
  RootMovesOnlyCount = 0;
  for (std::string_view next = rest;; rest = next) {
    const std::string_view text = TakeWord(next);
    const Move move = text.empty() ? NO_MOVE : ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove);
    if (move == NO_MOVE) return;
    if (RootMovesOnlyCount < MAX_MOVES) RootMovesOnly[RootMovesOnlyCount++] = move;
  }
}

// The limits of a "go" line, turned into the search's inputs.
struct GoCommand {
  int depth = MaxDepth;
  MoveTiming timing;
  bool ponder = false;
  bool endless = false;
};

// Reads the "go" parameters. The clock of the side to move gives the same
// budget and emergency stop as "time" does in the xboard mode (a clock below
// 0, as a GUI may send after a delay, counts as 0); "movetime" is a fixed time
// a move, "nodes" an exact node limit, "depth" the deepest iteration, "mate M"
// the depth of a mate in M; "infinite", "ponder", or no limit at all: until
// "stop". Unknown words and the numbers after them are passed over.
GoCommand ReadGo(std::string_view rest) {
  GoCommand go;
  int64_t clock[2] = {0, 0}, increment[2] = {0, 0};
  bool clocked[2] = {false, false}, limited = false;
  for (std::string_view word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
    if (word == "infinite" || word == "ponder") {
      (word == "ponder" ? go.ponder : go.endless) = true;
      continue;
    }
    if (word == "searchmoves") {
      ReadSearchMoves(rest);
      continue;
    }
    int64_t value = 0;
    if (!TakeDecimal(rest, 1, value)) continue;  // an unknown word, or a parameter without its number
    const int colour = word[0] == 'b' ? BLACK : WHITE;
    if (word == "winc" || word == "binc") {
      increment[colour] = value;
      continue;
    }
    if (word == "wtime" || word == "btime") clock[colour] = value, clocked[colour] = true;
    else if (word == "movetime") go.timing.fixedMs = std::max<int64_t>(0, value);
    else if (word == "depth") go.depth = int(std::clamp<int64_t>(value, 0, INT32_MAX));
    else if (word == "nodes") go.timing.nodes = std::max<int64_t>(1, value);
    else if (word == "mate") go.depth = int(std::clamp<int64_t>(2 * value, 1, go.depth));
    else continue;  // "movestogo", and unknown words with a number: no limit
    limited = true;
  }
  const int side = SideToMove;
  if (clocked[side]) {
    const int centis = int(std::clamp<int64_t>(clock[side] / 10, 0, INT32_MAX));
    MoveTimeBudget = BudgetFromClock(centis, increment[side]);
    EmergencyLimitMs = EmergencyLimitFromClock(centis);
  } else {
    go.timing.depthOnly = true;  // no clock: the other limits alone
    EmergencyLimitMs = -1;
  }
  go.endless = go.endless || !limited;
  go.timing.incrementMs = increment[side];
  return go;
}

// "go": one search of the game position, then exactly one "bestmove". A
// search that has ended while the GUI still waits (infinite, or pondering)
// holds its move until "stop" or "ponderhit".
void Go(std::string_view rest) {
  if (!PositionReady) {
    SetGamePosition(START_FEN);
    PositionReady = 1;
    StartGame();
  }
  RootMovesOnlyCount = -1;
  const GoCommand go = ReadGo(rest);
  ReplyTiming = go.timing;
  NextTiming = go.timing;
  NextTiming.endless = go.endless || go.ponder;
  Listening = LISTEN_UCI;
  const Move best = RootSearch(GamePosition, GameMailbox, SideToMove, go.depth, LastMove);
  if (NextTiming.endless && !HeardReply() && !StoppedByInput()) {
    while (ListenUntilHeard() == HEARD_REPLY && !go.ponder) {
    }
  }
  Listening = LISTEN_DEAF;
  RootMovesOnlyCount = -1;
  if (best == NO_MOVE) {
    std::fputs("bestmove 0000\n", stdout);
  } else {
    const Move reply = PonderMove(best);
    std::printf("bestmove %s", MoveText(best).c_str());
    if (reply != NO_MOVE) std::printf(" ponder %s", MoveText(reply).c_str());
    std::fputs("\n", stdout);
  }
  std::fflush(stdout);
}

}  // namespace

void RunUciCommand(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  std::string_view rest = line;
  const std::string_view word = TakeWord(rest);
  if (word == "uci") {
    Identify();
  } else if (word == "isready") {
    std::fputs("readyok\n", stdout);
  } else if (word == "setoption") {
    SetOption(rest);
  } else if (word == "ucinewgame") {
    TTClear();
  } else if (word == "position") {
    SetPosition(rest);
  } else if (word == "go") {
    Go(rest);
  } else if (word == "bench") {
    RunBench();
  } else if (word == "quit") {
    std::exit(0);
  }
  // "stop" and "ponderhit" outside a search, and every unknown word: nothing.
  std::fflush(stdout);
}

void UciLoop() {
  Speaking = SPEAK_UCI;
  std::fputs("\n", stdout);  // the console prompt stands before the first line
  RunUciCommand("uci");
  static std::array<char, UCI_LINE_SIZE> buffer{};
  for (;;) {
    size_t length = 0;
    if (!NextInputLine(buffer.data(), buffer.size(), length)) std::exit(0);
    RunUciCommand(std::string_view(buffer.data(), length));
  }
}
