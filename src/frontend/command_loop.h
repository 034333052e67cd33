// The xboard command loop.
#pragma once

#include <string_view>

// Reads and runs commands until the process ends.
[[noreturn]] void CommandLoop();
// Runs one command line as the loop does (a line end at its close is allowed).
void RunCommand(std::string_view line);
