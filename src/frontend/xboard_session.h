// The xboard protocol's session (and the console's): what the protocol's
// commands set and its game flow, pondering and analysis keep, in one record
// that every xboard unit takes by reference.
#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"
#include "frontend/session.h"
#include "search/search.h"

// The root moves that "exclude" leaves out of the searches of the game
// position, as long as the game stays where they were left out (at its
// count of changes then): a new position, or a move played or taken back,
// brings every move back.
struct Exclusions {
  MoveList moves{};
  int count = 0;
  unsigned at = 0;
};

struct XboardSession {
  Session shared;  // what both protocols share: the game, the options, the clock, the last search

  // Mode flags, all clear at start.
  bool xboardMode = false;   // "xboard" seen: no prompt
  bool forceMode = false;    // "force": moves are played, not answered
  bool autoReply = false;    // the engine has answered a move since the set-up
  bool analyzeMode = false;  // "analyze": the engine thinks about the game position until "exit", and never moves
  bool ponderMode = false;   // "hard": after its move in a game with a clock the engine thinks on the expected reply

  // The protocol's settings: one processor, no clock until "level" or "time".
  int coreCount = 1;
  int clockTime = 0;           // centiseconds
  int64_t incrementMs = 0;     // "level"'s increment, in milliseconds
  int movesPerSession = 0;
  int opponentTime = 0;
  int64_t fixedMoveMs = -1;    // "st": every move this long; -1 when not in force ("level" ends it)
  int nodesPerSecond = 0;      // "nps": the engine's clock counts nodes, this many a second; 0 when off
  bool clockGiven = false;     // a "time" or "st" has come since start-up
  int maxDepth = MAX_DEPTH_DEFAULT;  // "sd": the deepest iteration of every search
  bool depthGiven = false;     // an "sd" has come since the last "new"

  // Pondering: due once the engine has moved in a game it may ponder, at the
  // game's ply then, and the reply the pondering search expects, as
  // "usermove" would name it.
  bool ponderDue = false;
  int ponderPly = 0;
  std::string ponderedReply;

  // Analysis: the moves left out, and where the last search ended, for a
  // status line asked for after it.
  Exclusions excluded;
  SearchProgress lastProgress{};
};
