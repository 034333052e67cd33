// The game the front end owns: its position, its moves and its take-backs,
// shared by both protocols.
#pragma once

#include <array>
#include <string_view>

#include "board/types.h"
#include "frontend/position_text.h"
#include "search/search.h"

// The game: its position, the side to move and the move that led to it.
extern Position GamePosition;
extern Mailbox GameMailbox;
extern int SideToMove;
extern Move LastMove;
// Half-moves since the game's last capture or pawn move, counted from the
// set-up's half-move clock: the fifty-move rule's count, which the search's
// lines end at.
extern int GameHalfMoves;

// The game's keys by ply: slot i holds the key of the position after i
// half-moves, up to GamePly, the game position's own. A search of the game
// is handed those below GamePly (SearchRequest::gameKeys) and only reads them.
extern std::array<HashKey, KEY_HISTORY_SIZE> GameKeys;
extern int GamePly;
// The first slot of GameKeys that a later position can repeat: the one after
// the game's last capture, pawn move or change of castle rights, none of
// which can be undone. A search never looks below it.
extern int RepetitionFloor;

// Each move of the game since the last set-up, by the ply it was played
// from, for take-backs: the move (its rights field holding the castle rights
// before it), and the key, LastMove and half-move count of the position it
// was played from.
struct PlayedMove {
  Move move;
  HashKey keyBefore;
  Move lastMoveBefore;
  int halfMovesBefore;
};
extern std::array<PlayedMove, KEY_HISTORY_SIZE> GameMoves;

// The game's state: set by the first set-up ("go" and "usermove" before it
// set up the initial position), and a "setboard" that named a position the
// engine cannot play (moves are refused until the next good set-up).
extern int PositionReady;
extern int PositionRefused;

// Counts the set-ups, moves and take-backs of the game: a record that holds
// for one game position only (xboard's excluded moves) keeps the count it
// was made at.
extern unsigned GameChanges;

// Sets up the game position (GamePosition with its key, GameMailbox,
// SideToMove, LastMove, GameHalfMoves) from a whole set-up line: the command word, then FEN
// text, whose missing side field keeps SideToMove. Shows the board. A
// line that does not describe a position the engine can play changes
// nothing, prints nothing and returns false.
bool SetBoard(std::string_view line);
// The same from FEN text alone, without the display; the reason when the
// text is refused (nothing is changed then).
FenRefusal SetGamePosition(std::string_view fen);
// A game starts from the game position as it is set: GamePly 0, its key the
// first of GameKeys.
void StartGame();
// Plays a move of the side to move and passes the turn.
void PlayGameMove(Move move);
// Takes back the last halfMoves moves, never past the last set-up; a request
// for more than the game holds takes back nothing.
void TakeBack(int halfMoves);
