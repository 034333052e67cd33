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
#include "search/strength.h"
#include "search/timer.h"
#include "search/tt.h"

// 1. The FEN and every move are read on a copy; 2. the game is committed:
// its position, a fresh key history, and the moves played through the game
// so that take-backs and repetitions see them; 3. a new game also starts
// from an empty table, and shows its board.
SetUpResult SetUpPosition(Game& game, std::string_view fen, std::string_view moves, bool newGame) {
  SetUpResult result;
  FenPosition check;
  result.fen = ReadFen(fen, game.side, check);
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

  SetGamePosition(game, fen);
  game.ready = true;
  game.refused = false;
  if (newGame) {
    PrintBoard(game.position, game.mailbox);
    TTAllocate();
  }
  StartGame(game);
  for (std::string_view text = TakeWord(moves); !text.empty(); text = TakeWord(moves)) {
    PlayGameMove(game, ParseLegalMove(text, game.position, game.mailbox, game.side, game.lastMove));
  }
  return result;
}

void EnsurePosition(Game& game, bool newGame) {
  if (!game.ready) SetUpPosition(game, START_FEN, {}, newGame);
}

SearchResult Think(Session& session, SearchRequest request) {
  const Game& game = session.game;
  request.gamePly = game.ply;
  request.gameKeys = game.keys.data();
  request.repetitionFloor = game.repetitionFloor;
  request.halfMoves = game.halfMoves;
  Position pos = game.position;
  Mailbox mailbox = game.mailbox;
  if (request.listener.hear != nullptr) LookFromStart();
  const SearchResult result = RootSearch(pos, mailbox, game.side, game.lastMove, request);
  if (result.move != NO_MOVE && !result.fromBook) session.last = result;
  return result;
}

namespace {

// A line that a search at a level showed, kept for the choice among lines.
struct KeptLine {
  int depth = 0;
  int score = 0;
  int length = 0;
  std::array<Move, MAX_LINE> moves{};
};

// A search at a level listens through this record: the last line shown
// under each of the first STRENGTH_LINES numbers, how many numbers have
// one, and the protocol's own calls with the number of lines it asked for.
struct LevelListener {
  std::array<KeptLine, STRENGTH_LINES> kept{};
  int keptCount = 0;
  SearchListener protocol;
  int shownLines = 1;
};

// Keeps an iteration's line for the choice, and shows the protocol the lines it asked for.
void KeepLine(void* context, const ThinkingLine& line) {
  LevelListener& level = *static_cast<LevelListener*>(context);
  if (line.kind == ThinkingKind::ITERATION && line.length > 0 && line.number >= 1 && line.number <= STRENGTH_LINES) {
    KeptLine& kept = level.kept[size_t(line.number - 1)];
    kept.depth = line.depth;
    kept.score = line.score;
    kept.length = std::min(line.length, MAX_LINE);
    std::copy(line.line, line.line + kept.length, kept.moves.begin());
    level.keptCount = std::max(level.keptCount, line.number);
  }
  if (level.protocol.show != nullptr && line.number <= level.shownLines) level.protocol.show(level.protocol.context, line);
}

// The protocol hears the input as it would without the level.
Heard HearForLevel(void* context, const SearchProgress& progress) {
  const SearchListener& protocol = static_cast<LevelListener*>(context)->protocol;
  return protocol.hear != nullptr ? protocol.hear(protocol.context, progress) : Heard{};
}

// The lines to choose from: the search's own move first (the line that
// names it, or the move alone when a stop took it from an unfinished
// iteration), then each kept line whose first move is not already there.
int Candidates(const LevelListener& level, const SearchResult& result, std::array<KeptLine, STRENGTH_LINES>& lines) {
  int count = 0;
  if (level.keptCount > 0 && SameMove(level.kept[0].moves[0], result.move)) {
    lines[count++] = level.kept[0];
  } else {
    lines[count++] = KeptLine{result.at.depth, result.score, 1, {result.move}};
  }
  for (int i = 0; i < level.keptCount && count < STRENGTH_LINES; ++i) {
    const KeptLine& kept = level.kept[size_t(i)];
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
  if (request.end != SearchEnd::CLOCK || request.listener.hear == nullptr || time.nodesPerSecond > 0) return -1;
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
    if (request.listener.hear(request.listener.context, progress).kind == HeardKind::STOP) return;
    WaitForInputFor(untilMs - now);
  }
}

}  // namespace

// 1. The level's budget and lines go into the request, its lines through
// KeepLine; 2. the search; 3. the choice among the lines; 4. the move's time
// is held; 5. a chosen line that is not the best is shown last.
SearchResult ThinkAtLevel(Session& session, SearchRequest request) {
  if (!session.options.limitStrength) return Think(session, request);
  const Strength strength = StrengthOf(session.options.strengthElo);
  if (request.nodeLimit == 0 || request.nodeLimit > strength.nodes) request.nodeLimit = strength.nodes;
  LevelListener level;
  level.protocol = request.listener;
  level.shownLines = request.lines;
  if (strength.spreadCp > 0) request.lines = std::max(request.lines, STRENGTH_LINES);
  request.listener = {&level, KeepLine, level.protocol.hear != nullptr ? HearForLevel : nullptr};
  const int64_t startMs = ProcessClockMs();

  SearchResult result = Think(session, request);
  if (result.move == NO_MOVE || result.fromBook) return result;

  std::array<KeptLine, STRENGTH_LINES> lines;
  const int count = Candidates(level, result, lines);
  std::array<int, STRENGTH_LINES> scores{};
  for (int i = 0; i < count; ++i) scores[size_t(i)] = lines[size_t(i)].score;
  uint64_t& random = session.choiceRandom;
  if (random == 0) random = uint64_t(TimeOfDayMs()) * 0x9E3779B97F4A7C15ull + 1;
  const int chosen = ChooseLine(scores.data(), count, strength, random);
  const KeptLine& line = lines[size_t(chosen)];

  if (const int64_t heldMs = HeldMoveMs(request, result); heldMs > 0) {
    HoldMove(request, result.at, startMs, startMs + heldMs);
  }
  result.seconds = double(ProcessClockMs() - startMs) / 1000.0;
  if (chosen != 0) {
    result.move = line.moves[0];
    result.score = line.score;
    result.failHigh = result.lowerBound = false;
    if (level.protocol.show != nullptr) {
      level.protocol.show(level.protocol.context, {ThinkingKind::ITERATION, line.depth, line.score,
                                                    ProcessClockMs() - startMs, result.at.nodes, line.length,
                                                    line.moves.data(), 1});
    }
  }
  session.last = result;
  return result;
}


// The overhead comes off in milliseconds, the rest is counted in whole
// centiseconds as the clock is; a clock it uses up counts as 0. Without an
// overhead the clock is taken exactly as it came.
void SetClock(Session& session, int clockTime, int64_t incrementMs, int movesToGo) {
  const int overheadMs = session.options.moveOverheadMs;
  if (overheadMs > 0) clockTime = int(std::max<int64_t>(0, int64_t(clockTime) * 10 - overheadMs) / 10);
  const MoveTime time = MoveTimeOfClock(clockTime, incrementMs, movesToGo);
  session.clock.budgetMs = int(time.budgetMs);
  session.clock.emergencyMs = time.emergencyMs;
}

MoveTime ClockMoveTime(const Session& session) {
  MoveTime time;
  time.budgetMs = session.clock.budgetMs;
  time.emergencyMs = session.clock.emergencyMs;
  return time;
}

void ResizeTable(Protocol protocol, int megabytes, const char* option, bool sayRounding) {
  const bool resized = TTResize(megabytes);
  const unsigned long long entries = TTEntryCount(), size = entries / TT_ENTRIES_PER_MB;
  if (!resized) {
    PrintComment(protocol, "%s %i MB cannot be used; the table keeps %llu MB (%llu entries)", option, megabytes, size,
                 entries);
  } else if (sayRounding && size != static_cast<unsigned long long>(megabytes)) {
    PrintComment(protocol, "%s %i MB: the table has %llu MB (%llu entries), the largest power of two that fits", option,
                 megabytes, size, entries);
  }
}

std::string_view CommandText(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

std::string_view NextCommandLine(Protocol protocol) {
  for (;;) {
    InputLine line;
    if (!TakeLine(line)) std::exit(0);
    if (!line.refused) return CommandText(line.text);
    PrintComment(protocol, "line refused: longer than %zu bytes", INPUT_BUFFER_SIZE - 1);
  }
}

HeardKind HearLines(Listener& listener, const SearchProgress& progress) {
  TakeInReady();
  InputLine line;
  while (NextUnseenLine(line)) {
    if (line.refused) continue;  // it waits for the command loop, which says so
    switch (listener.judge(listener, CommandText(line.text), progress)) {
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
  if (listener.listening == Listening::IN_TURN) return HeardKind::NOTHING;
  return InputEnded() || InputStuck() ? HeardKind::STOP : HeardKind::NOTHING;
}

void NoteOrphaned(Listener& listener, const SearchProgress& progress) {
  if (listener.orphanedAtMs < 0) listener.orphanedAtMs = progress.elapsedMs;
}

// An IN_TURN search that only its depth ends is stopped once its front end
// has been gone for the listener's limit.
Heard Hear(void* context, const SearchProgress& progress) {
  Listener& listener = *static_cast<Listener*>(context);
  Heard heard;
  heard.kind = HearLines(listener, progress);
  if (heard.kind == HeardKind::PONDER_HIT) {
    heard.end = listener.hit.end;
    heard.time = listener.hit.time;
  }
  if (listener.listening != Listening::IN_TURN) return heard;
  if (InputEnded()) NoteOrphaned(listener, progress);
  const int64_t orphaned = listener.orphanedAtMs;
  if (heard.kind == HeardKind::NOTHING && listener.orphanLimitMs >= 0 && orphaned >= 0 &&
      progress.elapsedMs - orphaned >= listener.orphanLimitMs) {
    heard.kind = HeardKind::STOP;
  }
  return heard;
}

HeardKind AwaitLines(Listener& listener, const SearchProgress& progress) {
  listener.listening = Listening::PROMPT;
  for (;;) {
    const HeardKind heard = HearLines(listener, progress);
    if (heard != HeardKind::NOTHING) return heard;
    WaitForMoreInput();
  }
}
