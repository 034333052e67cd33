// The UCI protocol, spoken for the rest of a run whose first command is "uci".
#pragma once

#include <string_view>

// Answers "uci", then reads and runs UCI commands until the process ends.
[[noreturn]] void UciLoop();
// Runs one UCI command line.
void RunUciCommand(std::string_view line);
