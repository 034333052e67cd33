// The game records, mode flags and protocol settings, and the set-up of the game position.
#include "frontend/game.h"

#include "frontend/position_text.h"
#include "frontend/scan.h"

Position GamePosition{};
Mailbox GameMailbox{};
int SideToMove = WHITE;
Move LastMove = NO_MOVE;
std::array<PlayedMove, KEY_HISTORY_SIZE> GameMoves{};

// The mode flags, all clear at start.
int XboardMode = 0, ForceMode = 0, AutoReply = 0, AnalyzeMode = 0, PonderMode = 0, PositionReady = 0,
    PositionRefused = 0;

// The protocol settings: one processor, no clock until "level" or "time".
int CoreCount = 1, ClockTime = 0, MovesPerSession = 0, OpponentTime = 0, NodesPerSecond = 0;
int64_t TimeIncrementMs = 0, FixedMoveMs = -1;
int ClockGiven = 0, DepthGiven = 0;

bool SetBoard(std::string_view line) {
  std::string_view fen = line;
  TakeWord(fen, FEN_BLANKS);  // the command word
  FenPosition read;
  if (ReadFen(fen, SideToMove, read) != FEN_READ) return false;
  GamePosition = read.pos;
  GameMailbox = read.mailbox;
  SideToMove = read.side;
  LastMove = read.lastMove;
  PrintBoard(GamePosition, GameMailbox);
  return true;
}
