// The xboard command loop.
#pragma once

// Reads and runs commands until the process ends.
[[noreturn]] void CommandLoop();
