// The game the front end owns: its position, its moves and its take-backs,
// shared by both protocols.
#pragma once

#include <array>
#include <string_view>

#include "board/types.h"
#include "frontend/position_text.h"
#include "search/search.h"

// Each move of the game since the last set-up, by the ply it was played
// from, for take-backs: the move (its rights field holding the castle rights
// before it), and the key, last move and half-move count of the position it
// was played from.
struct PlayedMove {
  Move move;
  HashKey keyBefore;
  Move lastMoveBefore;
  int halfMovesBefore;
};

// The game: its position, the side to move and the move that led to it, the
// positions and moves since the last set-up, and how it stands.
struct Game {
  Position position{};
  Mailbox mailbox{};
  int side = WHITE;
  Move lastMove = NO_MOVE;
  // Half-moves since the game's last capture or pawn move, counted from the
  // set-up's half-move clock: the fifty-move rule's count, which the
  // search's lines end at.
  int halfMoves = 0;

  // The game's keys by ply: slot i holds the key of the position after i
  // half-moves, up to `ply`, the game position's own. A search of the game
  // is handed those below `ply` (SearchRequest::gameKeys) and only reads them.
  std::array<HashKey, KEY_HISTORY_SIZE> keys{};
  int ply = 0;
  // The first slot of `keys` that a later position can repeat: the one after
  // the game's last capture, pawn move or change of castle rights, none of
  // which can be undone. A search never looks below it.
  int repetitionFloor = 0;
  std::array<PlayedMove, KEY_HISTORY_SIZE> moves{};

  // Set by the first set-up ("go" and "usermove" before it set up the
  // initial position), and by a "setboard" that named a position the engine
  // cannot play (moves are refused until the next good set-up).
  bool ready = false;
  bool refused = false;

  // Counts the set-ups, moves and take-backs: a record that holds for one
  // game position only (xboard's excluded moves) keeps the count it was made at.
  unsigned changes = 0;
};

// Sets up the game position (position with its key, mailbox, side,
// lastMove, halfMoves) from a whole set-up line: the command word, then FEN
// text, whose missing side field keeps the side to move. Shows the board. A
// line that does not describe a position the engine can play changes
// nothing, prints nothing and returns false.
bool SetBoard(Game& game, std::string_view line);
// The same from FEN text alone, without the display; the reason when the
// text is refused (nothing is changed then).
FenRefusal SetGamePosition(Game& game, std::string_view fen);
// A game starts from the game position as it is set: ply 0, its key the
// first of its keys.
void StartGame(Game& game);
// Plays a move of the side to move and passes the turn.
void PlayGameMove(Game& game, Move move);
// Takes back the last halfMoves moves, never past the last set-up; a request
// for more than the game holds takes back nothing.
void TakeBack(Game& game, int halfMoves);
