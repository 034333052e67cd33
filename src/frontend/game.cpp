// The game records, mode flags and protocol settings, and the set-up of the game position.
#include "frontend/game.h"

#include "frontend/position_text.h"
#include "frontend/scan.h"

Position GamePosition{};
Mailbox GameMailbox{};
int SideToMove = WHITE;
Move LastMove = NO_MOVE;
std::array<PlayedMove, KEY_HISTORY_SIZE> GameMoves{};

int XboardMode = 0;
int ForceMode = 0;
int AutoReply = 0;
int PositionReady = 0;
int PositionRefused = 0;
int SearchEndedWithInput = 0;
int IgnoreNextUndo = 0;

int CoreCount = 1;
int ClockTime = 0;
int TimeIncrement = 0;
int MovesPerSession = 0;
int OpponentTime = 0;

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
