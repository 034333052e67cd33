// The xboard protocol and the console: the command loop, which reads one
// line at a time and runs the command it names. The commands live with their
// concepts: the table of words (xboard_commands), the settings
// (xboard_settings), the game flow and pondering (xboard_play), analysis
// (xboard_analysis) and the thinking lines (xboard_thinking); the session's
// record is xboard_session.h.
#pragma once

#include <string_view>

#include "frontend/xboard_session.h"

// Reads and runs commands until the process ends.
[[noreturn]] void CommandLoop(XboardSession& x);
// Runs one command line as the loop does (a line end at its close is allowed).
void RunCommand(XboardSession& x, std::string_view line);
