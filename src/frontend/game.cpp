// The game records, and the set-up, moves and take-backs of the game position.
#include "frontend/game.h"

#include <algorithm>

#include "board/makemove.h"

#include "frontend/position_text.h"
#include "frontend/scan.h"

Position GamePosition{};
Mailbox GameMailbox{};
int SideToMove = WHITE;
Move LastMove = NO_MOVE;
int GameHalfMoves = 0;
std::array<PlayedMove, KEY_HISTORY_SIZE> GameMoves{};
std::array<HashKey, KEY_HISTORY_SIZE> GameKeys{};
int GamePly = 0;
int RepetitionFloor = 0;

int PositionReady = 0, PositionRefused = 0;
unsigned GameChanges = 0;

bool SetBoard(std::string_view line) {
  std::string_view fen = line;
  TakeWord(fen, FEN_BLANKS);  // the command word
  if (SetGamePosition(fen) != FEN_READ) return false;
  PrintBoard(GamePosition, GameMailbox);
  return true;
}

FenRefusal SetGamePosition(std::string_view fen) {
  FenPosition read;
  const FenRefusal result = ReadFen(fen, SideToMove, read);
  if (result != FEN_READ) return result;
  GamePosition = read.pos;
  GameMailbox = read.mailbox;
  SideToMove = read.side;
  LastMove = read.lastMove;
  GameHalfMoves = read.halfMoves;
  return result;
}

namespace {

// The game's slots of GameKeys stay below this ply, leaving the slots of the
// search's key stack above it for the search's line. On reaching it the
// oldest slots are dropped so that the last GAME_PLY_KEPT positions remain
// (an even shift keeps the side to move of every slot).
constexpr int GAME_PLY_LIMIT = KEY_HISTORY_SIZE - 128;
constexpr int GAME_PLY_KEPT = 512;
static_assert(GAME_PLY_KEPT % 2 == 0 && GAME_PLY_KEPT < GAME_PLY_LIMIT && GAME_PLY_KEPT > 32,
              "the kept history is even, fits, and stays past the book's plies");

// The slot after the last move of the kept history that cannot be undone (a
// capture, a pawn move, or a move that changes the castle rights); 0 when
// every kept move can.
int LastIrreversibleSlot() {
  for (int ply = GamePly - 1; ply >= 0; --ply) {
    const Move move = GameMoves[ply].move;
    const uint64_t rightsAfter =
        ply + 1 < GamePly ? uint64_t(MoveRights(GameMoves[ply + 1].move)) : GamePosition[CASTLE_RIGHTS] & 15;
    if (MovePiece(move) == PAWN || MoveCaptured(move) != EMPTY || uint64_t(MoveRights(move)) != rightsAfter) {
      return ply + 1;
    }
  }
  return 0;
}

// Writes the key of the game position into its GameKeys slot, first making
// room when a long game has reached the end of the game's share of the table
// (the played moves kept for take-backs move with the keys).
void RecordGameKey() {
  if (GamePly >= GAME_PLY_LIMIT) {
    const int shift = GamePly - GAME_PLY_KEPT;
    std::copy(GameKeys.begin() + shift, GameKeys.begin() + GamePly, GameKeys.begin());
    std::copy(GameMoves.begin() + shift, GameMoves.begin() + GamePly, GameMoves.begin());
    GamePly = GAME_PLY_KEPT;
  }
  GameKeys[GamePly] = GamePosition[HASH_KEY];
  RepetitionFloor = LastIrreversibleSlot();
  ++GameChanges;
}

}  // namespace

void StartGame() {
  GamePly = 0;
  RecordGameKey();
}

// Plays a move of the side to move and passes the turn: the move is kept for
// take-backs, then the half-move count, board, key (updated once, by
// MakeMove), LastMove, SideToMove, GamePly and the key's GameKeys slot. A set-up's key holds an
// en-passant file only together with the double step as LastMove, so MakeMove
// can always take the file out again.
void PlayGameMove(Move move) {
  if (GamePly >= 0 && GamePly < KEY_HISTORY_SIZE) {
    GameMoves[GamePly] = {WithRights(move, GamePosition[CASTLE_RIGHTS] & 15), GamePosition[HASH_KEY], LastMove,
                          GameHalfMoves};
  }
  GameHalfMoves = MovePiece(move) == PAWN || MoveCaptured(move) != EMPTY ? 0 : GameHalfMoves + 1;
  MakeMove(GamePosition, GameMailbox, move, SideToMove, WITH_KEY, LastMove);
  LastMove = move;
  SideToMove ^= 1;
  ++GamePly;
  RecordGameKey();
}

// "undo" (one half-move) and "remove" (two): the moves are unmade and the
// position, side to move, GamePly, LastMove, half-move count, key history
// slot and castle rights come back as they were. Nothing is taken back past the last set-up.
void TakeBack(int halfMoves) {
  if (!PositionReady || PositionRefused || GamePly < halfMoves || GamePly > KEY_HISTORY_SIZE) return;
  for (int i = 0; i < halfMoves; ++i) {
    --GamePly;
    const PlayedMove& played = GameMoves[GamePly];
    SideToMove ^= 1;
    UnmakeMove(GamePosition, GameMailbox, played.move, SideToMove, WITH_KEY, played.keyBefore);
    LastMove = played.lastMoveBefore;
    GameHalfMoves = played.halfMovesBefore;
    GameKeys[GamePly] = played.keyBefore;
  }
  RepetitionFloor = LastIrreversibleSlot();
  ++GameChanges;
}


