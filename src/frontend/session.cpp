// The session's steps, shared by both protocols.
#include "frontend/session.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "board/makemove.h"
#include "board/report.h"
#include "book/book.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/move_text.h"
#include "frontend/scan.h"
#include "search/move_picker.h"
#include "search/timer.h"
#include "search/tt.h"

int MoveTimeBudget = 0;
int64_t EmergencyLimitMs = -1;
int LastScore = 0;
double LastSearchTime = 0.0;
int MoveOverheadMs = 0;
bool OwnBook = true;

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

Move TableReply(Position& pos, Mailbox& mailbox, int side, Move lastMove) {
  const TTEntry* entry = TTProbe(pos[HASH_KEY]);
  if (entry == nullptr || entry->move == NO_MOVE) return NO_MOVE;
  return LegalTableMove(pos, mailbox, side, lastMove, entry->move);
}

// The overhead comes off in milliseconds, the rest is counted in whole
// centiseconds as the clock is; a clock it uses up counts as 0. Without an
// overhead the clock is taken exactly as it came.
void SetClock(int clockTime, int64_t incrementMs) {
  if (MoveOverheadMs > 0) clockTime = int(std::max<int64_t>(0, int64_t(clockTime) * 10 - MoveOverheadMs) / 10);
  const MoveTime time = MoveTimeOfClock(clockTime, incrementMs);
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

std::string_view NextCommandLine() {
  for (;;) {
    InputLine line;
    if (!TakeLine(line)) std::exit(0);
    if (!line.refused) return line.text;
    PrintComment("line refused: longer than %zu bytes", INPUT_BUFFER_SIZE - 1);
  }
}

HeardKind HearLines(LineJudge judge, const SearchProgress& progress, bool untilTold) {
  TakeInReady();
  InputLine line;
  while (NextUnseenLine(line)) {
    if (line.refused) continue;  // it waits for the command loop, which says so
    switch (judge(line.text, progress)) {
      case LineVerdict::WAITS:
        break;
      case LineVerdict::ANSWERED:
        DropLastSeen();
        break;
      case LineVerdict::STOPS:
        return HeardKind::STOP;
      case LineVerdict::PONDER_HIT:
        DropLastSeen();
        return HeardKind::PONDER_HIT;
    }
  }
  if (InputEnded() && (untilTold || !LineWaiting())) return HeardKind::STOP;
  return InputStuck() ? HeardKind::STOP : HeardKind::NOTHING;
}

HeardKind AwaitLines(LineJudge judge, const SearchProgress& progress) {
  for (;;) {
    const HeardKind heard = HearLines(judge, progress, true);
    if (heard != HeardKind::NOTHING) return heard;
    WaitForMoreInput();
  }
}
