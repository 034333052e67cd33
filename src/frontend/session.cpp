// The session's steps, shared by both protocols.
#include "frontend/session.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "board/makemove.h"
#include "book/book.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/move_text.h"
#include "frontend/report.h"
#include "frontend/scan.h"
#include "search/move_picker.h"
#include "search/strength.h"
#include "search/timer.h"
#include "search/tt.h"

int MoveTimeBudget = 0;
int64_t EmergencyLimitMs = -1;
int LastScore = 0;
double LastSearchTime = 0.0;
int MaxDepth = MAX_DEPTH_DEFAULT;
int MoveOverheadMs = 0;
bool OwnBook = true;
bool LimitStrength = false;
int StrengthElo = STRENGTH_ELO_DEFAULT;

// 1. The FEN and every move are read on a copy; 2. the game is committed:
// its position, a fresh key history, and the moves played through the game
// so that take-backs and repetitions see them; 3. a new game also starts
// from an empty table, and shows its board.
SetUpResult SetUpPosition(std::string_view fen, std::string_view moves, bool newGame) {
  SetUpResult result;
  FenPosition check;
  result.fen = ReadFen(fen, SideToMove, check);
  if (result.fen != FEN_READ) return result;
  std::string_view list = moves;
  for (std::string_view text = TakeWord(list); !text.empty(); text = TakeWord(list)) {
    const Move move = ParseLegalMove(text, check.pos, check.mailbox, check.side, check.lastMove);
    if (move == NO_MOVE) {
      result.badMove = text;
      return result;
    }
    MakeMove(check.pos, check.mailbox, move, check.side, WITH_KEY, check.lastMove);
    check.side ^= 1;
    check.lastMove = move;
  }

  SetGamePosition(fen);
  PositionReady = 1;
  PositionRefused = 0;
  if (newGame) {
    PrintBoard(GamePosition, GameMailbox);
    TTAllocate();
  }
  StartGame();
  for (std::string_view text = TakeWord(moves); !text.empty(); text = TakeWord(moves)) {
    PlayGameMove(ParseLegalMove(text, GamePosition, GameMailbox, SideToMove, LastMove));
  }
  return result;
}

void EnsurePosition(bool newGame) {
  if (!PositionReady) SetUpPosition(START_FEN, {}, newGame);
}

SearchResult Think(SearchRequest request) {
  request.gamePly = GamePly;
  request.gameKeys = GameKeys.data();
  request.repetitionFloor = RepetitionFloor;
  request.halfMoves = GameHalfMoves;
  Position pos = GamePosition;
  Mailbox mailbox = GameMailbox;
  if (request.hear != nullptr) LookFromStart();
  const SearchResult result = RootSearch(pos, mailbox, SideToMove, LastMove, request);
  if (result.move != NO_MOVE && !result.fromBook) {
    LastScore = result.score;
    LastSearchTime = result.seconds;
  }
  return result;
}

void SetStrengthElo(std::string_view value) {
  std::string_view text = value;
  int elo = 0;
  if (!TakeInt(text, false, elo) || !TakeWord(text).empty()) {
    PrintComment("UCI_Elo %.*s: not a number; it stays %i", int(value.size()), value.data(), StrengthElo);
    return;
  }
  StrengthElo = std::clamp(elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
  if (StrengthElo != elo) {
    PrintComment("UCI_Elo %i: the levels run from %i to %i; it is %i", elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX,
                 StrengthElo);
  }
}

namespace {

// A line that a search at a level showed, kept for the choice among lines.
struct KeptLine {
  int depth = 0;
  int score = 0;
  int length = 0;
  std::array<Move, MAX_LINE> moves{};
};
// The last line shown under each of the first STRENGTH_LINES numbers while
// a search at a level runs, and how many numbers have one.
std::array<KeptLine, STRENGTH_LINES> KeptLines{};
int KeptCount = 0;
// The protocol's own way of showing a line, and how many lines it asked for.
void (*ProtocolShow)(const ThinkingLine& line) = nullptr;
int ShownLines = 1;
// The state of the generator behind the choices, seeded at the first one.
uint64_t ChoiceRandom = 0;

// Keeps an iteration's line for the choice, and shows the protocol the lines it asked for.
void KeepLine(const ThinkingLine& line) {
  if (line.kind == ThinkingKind::ITERATION && line.length > 0 && line.number >= 1 && line.number <= STRENGTH_LINES) {
    KeptLine& kept = KeptLines[size_t(line.number - 1)];
    kept.depth = line.depth;
    kept.score = line.score;
    kept.length = std::min(line.length, MAX_LINE);
    std::copy(line.line, line.line + kept.length, kept.moves.begin());
    KeptCount = std::max(KeptCount, line.number);
  }
  if (ProtocolShow != nullptr && line.number <= ShownLines) ProtocolShow(line);
}

// The lines to choose from: the search's own move first (the line that
// names it, or the move alone when a stop took it from an unfinished
// iteration), then each kept line whose first move is not already there.
int Candidates(const SearchResult& result, std::array<KeptLine, STRENGTH_LINES>& lines) {
  int count = 0;
  if (KeptCount > 0 && SameMove(KeptLines[0].moves[0], result.move)) {
    lines[count++] = KeptLines[0];
  } else {
    lines[count++] = KeptLine{result.at.depth, result.score, 1, {result.move}};
  }
  for (int i = 0; i < KeptCount && count < STRENGTH_LINES; ++i) {
    const KeptLine& kept = KeptLines[size_t(i)];
    const auto same = [&](const KeptLine& other) { return SameMove(other.moves[0], kept.moves[0]); };
    if (std::none_of(lines.begin(), lines.begin() + count, same)) lines[count++] = kept;
  }
  return count;
}

// The time the clock gives the move, from the start of its search: the
// fixed time less its margin, else the budget, never past the emergency
// limit; -1 when nothing is to be held (no clock, a book or an unsearched
// move, one that input asked for, or time counted in nodes).
int64_t HeldMoveMs(const SearchRequest& request, const SearchResult& result) {
  const MoveTime& time = request.time;
  if (request.end != SearchEnd::CLOCK || request.hear == nullptr || time.nodesPerSecond > 0) return -1;
  if (result.move == NO_MOVE || result.fromBook || result.stop == StopReason::INPUT) return -1;
  int64_t ms = time.fixedMs >= 0 ? time.fixedMs - FixedMoveMargin(time.fixedMs) : time.budgetMs;
  if (time.emergencyMs >= 0) ms = std::min(ms, time.emergencyMs);
  return ms;
}

// Waits until `untilMs` on the process clock, hearing the input as the
// search did: a line that would stop the search, or the end of input, ends
// the wait.
void HoldMove(const SearchRequest& request, const SearchProgress& at, int64_t startMs, int64_t untilMs) {
  SearchProgress progress = at;
  progress.held = true;
  for (int64_t now = ProcessClockMs(); now < untilMs && !InputEnded(); now = ProcessClockMs()) {
    progress.elapsedMs = now - startMs;
    if (request.hear(progress).kind == HeardKind::STOP) return;
    WaitForInputFor(untilMs - now);
  }
}

}  // namespace

// 1. The level's budget and lines go into the request, its lines through
// KeepLine; 2. the search; 3. the choice among the lines; 4. the move's time
// is held; 5. a chosen line that is not the best is shown last.
SearchResult ThinkAtLevel(SearchRequest request) {
  if (!LimitStrength) return Think(request);
  const Strength strength = StrengthOf(StrengthElo);
  if (request.nodeLimit == 0 || request.nodeLimit > strength.nodes) request.nodeLimit = strength.nodes;
  ProtocolShow = request.show;
  ShownLines = request.lines;
  if (strength.spreadCp > 0) request.lines = std::max(request.lines, STRENGTH_LINES);
  request.show = KeepLine;
  KeptCount = 0;
  const int64_t startMs = ProcessClockMs();

  SearchResult result = Think(request);
  if (result.move == NO_MOVE || result.fromBook) return result;

  std::array<KeptLine, STRENGTH_LINES> lines;
  const int count = Candidates(result, lines);
  std::array<int, STRENGTH_LINES> scores{};
  for (int i = 0; i < count; ++i) scores[size_t(i)] = lines[size_t(i)].score;
  if (ChoiceRandom == 0) ChoiceRandom = uint64_t(TimeOfDayMs()) * 0x9E3779B97F4A7C15ull + 1;
  const int chosen = ChooseLine(scores.data(), count, strength, ChoiceRandom);
  const KeptLine& line = lines[size_t(chosen)];

  if (const int64_t heldMs = HeldMoveMs(request, result); heldMs > 0) {
    HoldMove(request, result.at, startMs, startMs + heldMs);
  }
  result.seconds = double(ProcessClockMs() - startMs) / 1000.0;
  LastSearchTime = result.seconds;
  if (chosen == 0) return result;
  result.move = line.moves[0];
  result.score = line.score;
  result.failHigh = result.lowerBound = false;
  LastScore = result.score;
  if (ProtocolShow != nullptr) {
    ProtocolShow({ThinkingKind::ITERATION, line.depth, line.score, ProcessClockMs() - startMs, result.at.nodes,
                  line.length, line.moves.data(), 1});
  }
  return result;
}

Move TableReply(Position& pos, Mailbox& mailbox, int side, Move lastMove) {
  const auto entry = TTProbe(pos[HASH_KEY]);
  if (!entry || entry->move == NO_MOVE) return NO_MOVE;
  return LegalTableMove(pos, mailbox, side, lastMove, entry->move);
}

// The overhead comes off in milliseconds, the rest is counted in whole
// centiseconds as the clock is; a clock it uses up counts as 0. Without an
// overhead the clock is taken exactly as it came.
void SetClock(int clockTime, int64_t incrementMs, int movesToGo) {
  if (MoveOverheadMs > 0) clockTime = int(std::max<int64_t>(0, int64_t(clockTime) * 10 - MoveOverheadMs) / 10);
  const MoveTime time = MoveTimeOfClock(clockTime, incrementMs, movesToGo);
  MoveTimeBudget = int(time.budgetMs);
  EmergencyLimitMs = time.emergencyMs;
}

void SetThreads(std::string_view value) {
  std::string_view text = value;
  int threads = 0;
  if (TakeInt(text, false, threads) && threads == 1 && TakeWord(text).empty()) return;
  PrintComment("Threads %.*s: this engine searches on one thread, and Threads stays 1", int(value.size()),
               value.data());
}

void SetMoveOverhead(std::string_view value) {
  std::string_view text = value;
  int ms = 0;
  if (TakeInt(text, false, ms) && ms >= 0 && ms <= MOVE_OVERHEAD_MAX_MS && TakeWord(text).empty()) {
    MoveOverheadMs = ms;
    return;
  }
  PrintComment("Move Overhead %.*s: not 0 to %i ms; it stays %i", int(value.size()), value.data(),
               MOVE_OVERHEAD_MAX_MS, MoveOverheadMs);
}

void SetBookFile(std::string_view path) {
  if (!OpenBookAt(std::string(path))) {
    PrintComment("Book File %.*s cannot be read: no book until another is named", int(path.size()), path.data());
  }
}

MoveTime ClockMoveTime() {
  MoveTime time;
  time.budgetMs = MoveTimeBudget;
  time.emergencyMs = EmergencyLimitMs;
  return time;
}

void ResizeTable(int megabytes, const char* option, bool sayRounding) {
  const bool resized = TTResize(megabytes);
  const unsigned long long entries = TTEntryCount(), size = entries / TT_ENTRIES_PER_MB;
  if (!resized) {
    PrintComment("%s %i MB cannot be used; the table keeps %llu MB (%llu entries)", option, megabytes, size,
                 entries);
  } else if (sayRounding && size != static_cast<unsigned long long>(megabytes)) {
    PrintComment("%s %i MB: the table has %llu MB (%llu entries), the largest power of two that fits", option,
                 megabytes, size, entries);
  }
}

std::string_view CommandText(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

std::string_view NextCommandLine() {
  for (;;) {
    InputLine line;
    if (!TakeLine(line)) std::exit(0);
    if (!line.refused) return CommandText(line.text);
    PrintComment("line refused: longer than %zu bytes", INPUT_BUFFER_SIZE - 1);
  }
}

HeardKind HearLines(LineJudge judge, const SearchProgress& progress, Listening listening) {
  TakeInReady();
  InputLine line;
  while (NextUnseenLine(line)) {
    if (line.refused) continue;  // it waits for the command loop, which says so
    switch (judge(CommandText(line.text), progress)) {
      case LineVerdict::WAITS:
        break;
      case LineVerdict::ANSWERED:
        DropLastSeen();
        break;
      case LineVerdict::STOPS:
        return HeardKind::STOP;
      case LineVerdict::INTERRUPTS:
        DropLastSeen();
        return HeardKind::STOP;
      case LineVerdict::PONDER_HIT:
        DropLastSeen();
        return HeardKind::PONDER_HIT;
    }
  }
  if (listening == Listening::IN_TURN) return HeardKind::NOTHING;
  return InputEnded() || InputStuck() ? HeardKind::STOP : HeardKind::NOTHING;
}

HeardKind AwaitLines(LineJudge judge, const SearchProgress& progress) {
  for (;;) {
    const HeardKind heard = HearLines(judge, progress, Listening::PROMPT);
    if (heard != HeardKind::NOTHING) return heard;
    WaitForMoreInput();
  }
}
