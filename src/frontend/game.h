// The game the front end owns, its mode flags and its protocol settings.
#pragma once

#include <array>
#include <string_view>

#include "board/types.h"
#include "frontend/position_text.h"

// The game: its position, the side to move and the move that led to it. The
// game's ply count and its keys are GamePly and KeyHistory (board/types.h),
// which the search reads too.
extern Position GamePosition;
extern Mailbox GameMailbox;
extern int SideToMove;
extern Move LastMove;

// Each move of the game since the last set-up, by the ply it was played
// from, for take-backs: the move (its rights field holding the castle rights
// before it), and the key and LastMove of the position it was played from.
struct PlayedMove {
  Move move;
  HashKey keyBefore;
  Move lastMoveBefore;
};
extern std::array<PlayedMove, KEY_HISTORY_SIZE> GameMoves;

// Mode flags.
extern int XboardMode;       // "xboard" seen: no prompt
extern int ForceMode;        // "force": moves are played, not answered
extern int AutoReply;        // the engine has answered a move since the set-up
extern int AnalyzeMode;      // "analyze": the engine thinks about the game position until "exit", and never moves
extern int PonderMode;       // "hard": after its move in a game with a clock the engine thinks on the expected reply
extern int PositionReady;    // set by the first set-up; "go" and "usermove" before it set up the initial position
extern int PositionRefused;  // a "setboard" named a position the engine cannot play: moves are refused until the next good set-up

// Protocol settings that only the front end reads. The others live with their
// readers: the depth limit MaxDepth (board/types.h), the move budget
// MoveTimeBudget (search/search.h), the table size HashMemoryMB (search/tt.h).
extern int CoreCount;
extern int ClockTime;            // centiseconds
extern int64_t TimeIncrementMs;  // "level"'s increment, in milliseconds
extern int MovesPerSession;
extern int OpponentTime;
extern int64_t FixedMoveMs;      // "st": every move this long; -1 when not in force ("level" ends it)
extern int NodesPerSecond;       // "nps": the engine's clock counts nodes, this many a second; 0 when off
extern int ClockGiven;           // a "time" or "st" has come since start-up
extern int DepthGiven;           // an "sd" has come since start-up

constexpr const char* START_FEN_LINE = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets up the game position (GamePosition with its key, GameMailbox,
// SideToMove, LastMove) from a whole set-up line: the command word, then FEN
// text, whose missing side field keeps SideToMove. Shows the board. A
// line that does not describe a position the engine can play changes
// nothing, prints nothing and returns false.
bool SetBoard(std::string_view line);
// The same from FEN text alone, without the display; the reason when the
// text is refused (nothing is changed then).
FenRefusal SetGamePosition(std::string_view fen);
// A game starts from the game position as it is set: GamePly 0, its key the
// first of the key history.
void StartGame();
// Plays a move of the side to move and passes the turn.
void PlayGameMove(Move move);
// Takes back the last halfMoves moves, never past the last set-up; a request
// for more than the game holds takes back nothing.
void TakeBack(int halfMoves);
