// The game the front end owns, its mode flags and its protocol settings.
#pragma once

#include <string_view>

#include "board/types.h"

extern Position GamePosition;
extern Mailbox GameMailbox;
extern int SideToMove;
extern Move LastMove;

extern int XboardMode;
extern int ForceMode;
extern int AutoReply;

extern int CoreCount;
extern int ClockTime;       // centiseconds
extern int TimeIncrement;   // whole seconds
extern int MovesPerSession;
extern int OpponentTime;

constexpr const char* START_FEN_LINE = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets up the game position (GamePosition, GameMailbox, SideToMove, LastMove,
// the key and KeyHistory[GamePly]) from a whole set-up line: the command word, then
// FEN text, whose missing side field keeps SideToMove. Shows the board. A
// line that does not describe a position the engine can play changes
// nothing, prints nothing and returns false.
bool SetBoard(std::string_view line);
