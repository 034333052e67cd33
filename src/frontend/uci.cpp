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

// Whether the GUI has said it will ponder ("setoption name Ponder").
bool PonderOption = false;
// The lines each iteration shows ("setoption name MultiPV").
int MultiPvLines = 1;
static_assert(MAX_MOVES == 218, "MultiPV's announced maximum is the most moves a position has");

// "uci": who the engine is and what it can be set to.
void Identify() {
  std::fputs("id name " ENGINE_NAME "\n"
             "id author the Brenvar developers\n"
             "option name Hash type spin default 64 min 1 max 2047\n"
             "option name Clear Hash type button\n"
             "option name Ponder type check default false\n"
             "option name Threads type spin default 1 min 1 max 1\n"
             "option name Move Overhead type spin default 10 min 0 max 5000\n"
             "option name OwnBook type check default true\n"
             "option name Book File type string default book.bin\n"
             "option name MultiPV type spin default 1 min 1 max 218\n",
             stdout);
  std::printf("option name UCI_LimitStrength type check default false\n"
              "option name UCI_Elo type spin default %i min %i max %i\n"
              "uciok\n",
              STRENGTH_ELO_DEFAULT, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
}

// Lower-case copy, for option names and values, which GUIs write in any case.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// "setoption name NAME [value VALUE]": NAME is the words up to "value", in
// any blanks (one space between its words as it is read), VALUE the rest
// without the blanks around it. Unknown options are ignored.
void SetOption(std::string_view rest) {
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
  const std::string option = Lower(name);
  if (option == "hash") {
    int megabytes = HashMemoryMB;
    if (TakeInt(value, false, megabytes)) ResizeTable(megabytes, "Hash", true);
  } else if (option == "clear hash") {
    TTClear();
  } else if (option == "ponder") {
    PonderOption = Lower(TakeWord(value)) == "true";
  } else if (option == "threads") {
    SetThreads(value);
  } else if (option == "move overhead") {
    SetMoveOverhead(value);
  } else if (option == "ownbook") {
    OwnBook = Lower(TakeWord(value)) == "true";
  } else if (option == "book file") {
    SetBookFile(value);
  } else if (option == "multipv") {
    int lines = MultiPvLines;
    if (TakeInt(value, false, lines)) MultiPvLines = std::clamp(lines, 1, MAX_MOVES);
  } else if (option == "uci_limitstrength") {
    LimitStrength = Lower(TakeWord(value)) == "true";
  } else if (option == "uci_elo") {
    SetStrengthElo(value);
  }
}

// "position startpos|fen FEN [moves M ...]": a FEN the engine cannot play or
// a move that is not legal leaves the game as it was, and says why.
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
  const SetUpResult result = SetUpPosition(fen, moves, false);
  if (result.fen != FEN_READ) {
    PrintComment("position: illegal position (%s): the position stays as it was", FenRefusalText(result.fen));
  } else if (!result.badMove.empty()) {
    PrintComment("position: illegal move %.*s: the position stays as it was", int(result.badMove.size()),
                 result.badMove.data());
  }
}

// The reply the engine expects after `move`: the table's move in the
// position after it, when that is legal there.
Move PonderMove(Move move) {
  Position pos = GamePosition;
  Mailbox mailbox = GameMailbox;
  MakeMove(pos, mailbox, move, SideToMove, WITH_KEY, LastMove);
  return TableReply(pos, mailbox, SideToMove ^ 1, move);
}

// The root moves of "searchmoves".
MoveList OnlyMoves{};

// "searchmoves M ...": the legal moves that follow become the only root
// moves; the first word that is not one ends the list and is read as the
// next parameter.
int ReadSearchMoves(std::string_view& rest) {
  int count = 0;
  for (std::string_view next = rest;; rest = next) {
    const std::string_view text = TakeWord(next);
    const Move move = text.empty() ? NO_MOVE : ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove);
    if (move == NO_MOVE) return count;
    if (count < MAX_MOVES) OnlyMoves[count++] = move;
  }
}

// A "go" line: the search while it runs, and the engine's own move once a
// pondering search's reply has come.
struct GoCommand {
  SearchRequest request;
  SearchEnd ownEnd = SearchEnd::DEPTH;  // how the engine's own move ends
  bool ponder = false;                  // "go ponder": the GUI's "ponderhit" makes it the engine's own
  bool gameMove = false;                // a move of a game (a clock, "movetime" or nothing): the book may answer
};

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
GoCommand ReadGo(std::string_view rest) {
  GoCommand go;
  SearchRequest& request = go.request;
  request.maxDepth = MaxDepth;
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
      request.onlyCount = ReadSearchMoves(rest);
      request.onlyMoves = OnlyMoves.data();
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
  const int side = SideToMove;
  // UCI's clock comes in milliseconds: the first iteration, which costs far
  // less than one, runs however short the clock, unless nothing is left of
  // it once the Move Overhead is kept back; a clock that only the other
  // side was given is taken as spent, but its first iteration runs.
  request.sureDepth = clocked[side] && clock[side] > MoveOverheadMs ? 1 : 0;
  if (!clocked[side] && clocked[side ^ 1]) {
    clocked[side] = true;
    clock[side] = 0;
    request.sureDepth = 1;
  }
  if (clocked[side]) {
    SetClock(int(std::clamp<int64_t>(clock[side] / 10, 0, INT32_MAX)), increment[side], movesToGo);
  } else {
    EmergencyLimitMs = -1;  // no clock: the other limits alone
  }
  request.time = ClockMoveTime();
  request.time.fixedMs = fixedMs;
  go.ownEnd = clocked[side] || fixedMs >= 0 ? SearchEnd::CLOCK : SearchEnd::DEPTH;
  request.end = infinite || go.ponder || !limited ? SearchEnd::TOLD : go.ownEnd;
  go.gameMove = !infinite && !go.ponder && !searchAsked;
  return go;
}

// The "go" being searched, for its listening, and whether another "go" has
// come during it (and waits for it to end).
GoCommand Going;
bool GoQueued = false;

// A line that reaches a running search. "isready" is answered and "quit"
// stops the search at once, whatever waits before them; "stop" ends the
// search and is spent, and "ponderhit" makes a pondering search the
// engine's own, unless a "go" waits before them: they are that go's, and
// wait with it. A "go" ends a search that only a stop could end (it would
// wait for ever otherwise), and waits for any other. An empty line or an
// unknown word is dropped as the command loop would drop it, and any other
// command waits for the search's end.
LineVerdict JudgeUciLine(std::string_view line, const SearchProgress&) {
  switch (UciCommandOf(TakeWord(line))) {
    case UCI_ISREADY:
      std::fputs("readyok\n", stdout);
      std::fflush(stdout);
      return LineVerdict::ANSWERED;
    case UCI_QUIT:
      return LineVerdict::STOPS;
    case UCI_STOP:
      return GoQueued ? LineVerdict::WAITS : LineVerdict::INTERRUPTS;
    case UCI_PONDERHIT:
      if (GoQueued) return LineVerdict::WAITS;
      if (!Going.ponder) return LineVerdict::ANSWERED;
      Going.ponder = false;
      Going.request.end = Going.ownEnd;
      return LineVerdict::PONDER_HIT;
    case UCI_NONE:
      return LineVerdict::ANSWERED;
    case UCI_GO:
      if (Going.request.end == SearchEnd::TOLD) return LineVerdict::STOPS;
      GoQueued = true;
      return LineVerdict::WAITS;
    default:
      return LineVerdict::WAITS;
  }
}

Heard HearUci(const SearchProgress& progress) {
  Heard heard;
  heard.kind = HearLines(JudgeUciLine, progress, Listening::PROMPT);
  if (heard.kind == HeardKind::PONDER_HIT) {
    heard.end = Going.ownEnd;
    heard.time = Going.request.time;
  }
  return heard;
}

// The moves of `line` after which the side to move in the game position is
// checkmated, or 0 when the line does not end in checkmate.
int MatingLength(const Move* line, int length) {
  Position pos = GamePosition;
  Mailbox mailbox = GameMailbox;
  int side = SideToMove;
  Move previous = LastMove;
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
void PrintUciScore(int score, const Move* line, int length) {
  const int plies = score > MateThreshold || score < -MateThreshold ? MatingLength(line, length) : 0;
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
void PrintInfoNumbers(int depth, int number, int score, const Move* line, int length, const char* bound,
                      uint32_t nodes, int64_t ms) {
  std::printf("info depth %i ", depth);
  if (MultiPvLines > 1) std::printf("multipv %i ", number);
  PrintUciScore(score, line, length);
  std::printf("%s nodes %lu nps %llu time %lld", bound, static_cast<unsigned long>(nodes),
              static_cast<unsigned long long>(uint64_t(nodes) * 1000 / uint64_t(std::max<int64_t>(ms, 1))),
              static_cast<long long>(ms));
}

// An iteration's "info" line with its line of moves, and what the book
// said as an "info string"; nothing else is shown.
void ShowUci(const ThinkingLine& line) {
  if (line.kind == ThinkingKind::BOOK) {
    if (line.length == 0) return PrintBookMiss(*line.book);
    return PrintComment("book move %s", MoveText(line.line[0]).c_str());
  }
  if (line.kind != ThinkingKind::ITERATION) return;
  PrintInfoNumbers(line.depth, line.number, line.score, line.line, line.length, "", line.nodes, line.elapsedMs);
  std::fputs(" pv", stdout);
  for (int i = 0; i < line.length; ++i) std::printf(" %s", MoveText(line.line[i]).c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// The score of a search that printed none, so that every "bestmove" has one
// before it: a book move the position's static score, a mated or stalemated
// root mate 0 or 0, an unsearched move the pieces' values; and the move a
// stop took from an iteration that had not finished, with the bound it beat.
void ShowUnprintedScore(const SearchResult& result) {
  if (result.fromBook) {
    Position pos = GamePosition;
    Mailbox mailbox = GameMailbox;
    const int score = Evaluate(pos, mailbox, SideToMove, 0);
    PrintInfoNumbers(0, 1, SideToMove == BLACK ? -score : score, nullptr, 0, "", 0, 0);
    std::printf(" pv %s\n", MoveText(result.move).c_str());
  } else if (result.move == NO_MOVE) {
    std::printf("info depth 0 score %s\n", InCheck(GamePosition, SideToMove) ? "mate 0" : "cp 0");
  } else if (result.failHigh) {
    PrintInfoNumbers(result.at.depth, 1, result.score, &result.move, 1, result.lowerBound ? " lowerbound" : "",
                     result.at.nodes, result.at.elapsedMs);
    std::printf(" pv %s\n", MoveText(result.move).c_str());
  } else if (result.depth == 0) {
    // The pieces' square values, White's total less Black's: the static
    // score without its pawn and king terms, which only the search needs.
    const int score = EvalSumsOf(GamePosition).squares;
    PrintInfoNumbers(0, 1, SideToMove == BLACK ? -score : score, nullptr, 0, "", result.at.nodes,
                     result.at.elapsedMs);
    std::fputs("\n", stdout);
  }
}

// "go": one search of the game position, then exactly one "bestmove". A
// search that has ended while the GUI still waits (infinite, or pondering)
// holds its move until "stop" or "ponderhit".
void Go(std::string_view rest) {
  EnsurePosition(false);
  Going = ReadGo(rest);
  GoQueued = false;
  SearchRequest request = Going.request;
  request.useBook = OwnBook && Going.gameMove && MultiPvLines == 1;
  request.show = ShowUci;
  request.lines = MultiPvLines;
  request.hear = HearUci;
  const SearchResult result = ThinkAtLevel(request);
  if (request.end == SearchEnd::TOLD && !result.ponderHit && result.stop != StopReason::INPUT) {
    AwaitLines(JudgeUciLine, result.at);
  }
  ShowUnprintedScore(result);
  if (result.move == NO_MOVE) {
    std::fputs("bestmove 0000\n", stdout);
  } else {
    const Move reply = PonderMove(result.move);
    std::printf("bestmove %s", MoveText(result.move).c_str());
    if (reply != NO_MOVE) std::printf(" ponder %s", MoveText(reply).c_str());
    std::fputs("\n", stdout);
  }
  std::fflush(stdout);
}

}  // namespace

void RunUciCommand(std::string_view line) {
  line = CommandText(line);
  std::string_view rest = line;
  switch (UciCommandOf(TakeWord(rest))) {
    case UCI_UCI: Identify(); break;
    case UCI_ISREADY: std::fputs("readyok\n", stdout); break;
    case UCI_SETOPTION: SetOption(rest); break;
    case UCI_NEWGAME: TTClear(); break;
    case UCI_POSITION: SetPosition(rest); break;
    case UCI_GO: Go(rest); break;
    case UCI_BENCH: RunBench(); break;
    case UCI_QUIT: std::exit(0);
    // "stop" and "ponderhit" outside a search, and the rest: nothing.
    case UCI_STOP: case UCI_PONDERHIT: case UCI_DEBUG: case UCI_REGISTER: case UCI_NONE: break;
  }
  std::fflush(stdout);
}

void UciLoop() {
  Speaking = SPEAK_UCI;
  MoveOverheadMs = UCI_MOVE_OVERHEAD_MS;
  SetLineLimit(UCI_LINE_LIMIT, LongLines::REFUSE);
  std::fputs("\n", stdout);  // the console prompt stands before the first line
  RunUciCommand("uci");
  for (;;) RunUciCommand(NextCommandLine());
}
