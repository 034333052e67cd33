// The game the front end owns, its mode flags and its protocol settings.
#pragma once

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
