// The set-up, moves and take-backs of the game position.
#include "frontend/game.h"

#include <algorithm>

#include "board/makemove.h"

#include "frontend/position_text.h"
#include "frontend/scan.h"

bool SetBoard(Game& game, std::string_view line) {
  std::string_view fen = line;
  TakeWord(fen, FEN_BLANKS);  // the command word
  if (SetGamePosition(game, fen) != FEN_READ) return false;
  PrintBoard(game.position, game.mailbox);
  return true;
}

FenRefusal SetGamePosition(Game& game, std::string_view fen) {
  FenPosition read;
  const FenRefusal result = ReadFen(fen, game.side, read);
  if (result != FEN_READ) return result;
  game.position = read.pos;
  game.mailbox = read.mailbox;
  game.side = read.side;
  game.lastMove = read.lastMove;
  game.halfMoves = read.halfMoves;
  return result;
}

namespace {

// The game's slots of its keys stay below this ply, leaving the slots of the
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
int LastIrreversibleSlot(const Game& game) {
  for (int ply = game.ply - 1; ply >= 0; --ply) {
    const Move move = game.moves[ply].move;
    const uint64_t rightsAfter =
        ply + 1 < game.ply ? uint64_t(MoveRights(game.moves[ply + 1].move)) : game.position[CASTLE_RIGHTS] & 15;
    if (MovePiece(move) == PAWN || MoveCaptured(move) != EMPTY || uint64_t(MoveRights(move)) != rightsAfter) {
      return ply + 1;
    }
  }
  return 0;
}

// Writes the key of the game position into its slot of the keys, first making
// room when a long game has reached the end of the game's share of the table
// (the played moves kept for take-backs move with the keys).
void RecordGameKey(Game& game) {
  if (game.ply >= GAME_PLY_LIMIT) {
    const int shift = game.ply - GAME_PLY_KEPT;
    std::copy(game.keys.begin() + shift, game.keys.begin() + game.ply, game.keys.begin());
    std::copy(game.moves.begin() + shift, game.moves.begin() + game.ply, game.moves.begin());
    game.ply = GAME_PLY_KEPT;
  }
  game.keys[size_t(game.ply)] = game.position[HASH_KEY];
  game.repetitionFloor = LastIrreversibleSlot(game);
  ++game.changes;
}

}  // namespace

void StartGame(Game& game) {
  game.ply = 0;
  RecordGameKey(game);
}

// Plays a move of the side to move and passes the turn: the move is kept for
// take-backs, then the half-move count, board, key (updated once, by
// MakeMove), last move, side to move, ply and the key's slot. A set-up's key holds an
// en-passant file only together with the double step as last move, so MakeMove
// can always take the file out again.
void PlayGameMove(Game& game, Move move) {
  if (game.ply >= 0 && game.ply < KEY_HISTORY_SIZE) {
    game.moves[size_t(game.ply)] = {WithRights(move, game.position[CASTLE_RIGHTS] & 15), game.position[HASH_KEY],
                                    game.lastMove, game.halfMoves};
  }
  game.halfMoves = MovePiece(move) == PAWN || MoveCaptured(move) != EMPTY ? 0 : game.halfMoves + 1;
  MakeMove(game.position, game.mailbox, move, game.side, WITH_KEY, game.lastMove);
  game.lastMove = move;
  game.side ^= 1;
  ++game.ply;
  RecordGameKey(game);
}

// "undo" (one half-move) and "remove" (two): the moves are unmade and the
// position, side to move, ply, last move, half-move count, key slot and
// castle rights come back as they were. Nothing is taken back past the last set-up.
void TakeBack(Game& game, int halfMoves) {
  if (!game.ready || game.refused || game.ply < halfMoves || game.ply > KEY_HISTORY_SIZE) return;
  for (int i = 0; i < halfMoves; ++i) {
    --game.ply;
    const PlayedMove& played = game.moves[size_t(game.ply)];
    game.side ^= 1;
    UnmakeMove(game.position, game.mailbox, played.move, game.side, WITH_KEY, played.keyBefore);
    game.lastMove = played.lastMoveBefore;
    game.halfMoves = played.halfMovesBefore;
    game.keys[size_t(game.ply)] = played.keyBefore;
  }
  game.repetitionFloor = LastIrreversibleSlot(game);
  ++game.changes;
}


