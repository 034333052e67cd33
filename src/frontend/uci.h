// The UCI protocol, spoken for the rest of a run whose first command is "uci".
#pragma once

#include <string_view>

#include "board/types.h"
#include "frontend/session.h"
#include "search/search.h"

// A "go" line: the search while it runs, and the engine's own move once a
// pondering search's reply has come.
struct GoCommand {
  SearchRequest request;
  SearchEnd ownEnd = SearchEnd::DEPTH;  // how the engine's own move ends
  bool ponder = false;                  // "go ponder": the GUI's "ponderhit" makes it the engine's own
  bool gameMove = false;                // a move of a game (a clock, "movetime" or nothing): the book may answer
};

// The UCI session: what both protocols share, the "go" being searched, and
// whether another "go" has come during it (and waits for it to end).
struct UciSession {
  Session& shared;
  GoCommand going{};
  bool goQueued = false;
  MoveList onlyMoves{};  // the root moves of "searchmoves"
};

// The protocol's settings, once, as the first "uci" makes them: its comment
// form, its Move Overhead and its line limit.
void StartUci(UciSession& uci);
// Answers "uci", then reads and runs UCI commands until the process ends.
[[noreturn]] void UciLoop(Session& shared);
// Runs one UCI command line.
void RunUciCommand(UciSession& uci, std::string_view line);
