// Definitions of the game records, mode flags and protocol settings declared in game.h.
#include "frontend/game.h"

Position GamePosition{};
Mailbox GameMailbox{};
int SideToMove = WHITE;
Move LastMove = NO_MOVE;

int XboardMode = 0;
int ForceMode = 0;
int AutoReply = 0;

int CoreCount = 1;
int ClockTime = 0;
int TimeIncrement = 0;
int MovesPerSession = 0;
int OpponentTime = 0;
