// The xboard protocol and the console: the command loop, its commands, its
// mode flags and settings, and the thinking lines it prints.
#pragma once

#include <cstdint>
#include <string_view>

#include "search/search.h"

// Mode flags, all clear at start.
extern int XboardMode;   // "xboard" seen: no prompt
extern int ForceMode;    // "force": moves are played, not answered
extern int AutoReply;    // the engine has answered a move since the set-up
extern int AnalyzeMode;  // "analyze": the engine thinks about the game position until "exit", and never moves
extern int PonderMode;   // "hard": after its move in a game with a clock the engine thinks on the expected reply

// Protocol settings that only this loop reads. The others live with their
// readers: the depth limit MaxDepth and the move budget
// MoveTimeBudget (frontend/session.h), the table size HashMemoryMB (search/tt.h).
extern int CoreCount;
extern int ClockTime;            // centiseconds
extern int64_t TimeIncrementMs;  // "level"'s increment, in milliseconds
extern int MovesPerSession;
extern int OpponentTime;
extern int64_t FixedMoveMs;      // "st": every move this long; -1 when not in force ("level" ends it)
extern int NodesPerSecond;       // "nps": the engine's clock counts nodes, this many a second; 0 when off
extern int ClockGiven;           // a "time" or "st" has come since start-up
extern int DepthGiven;           // an "sd" has come since start-up

// Reads and runs commands until the process ends.
[[noreturn]] void CommandLoop();
// Runs one command line as the loop does (a line end at its close is allowed).
void RunCommand(std::string_view line);
// A thinking line in the xboard form: depth, score, centiseconds, nodes and
// the move (the whole line of moves in analysis), and the book's move or why
// it had none; also the console self-test's.
void ShowThinking(const ThinkingLine& line);
