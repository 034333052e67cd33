// The xboard protocol's (and the console's) commands: the table of their
// first words, and the command a line names.
#pragma once

#include <string_view>

enum Command : int {
  CMD_NONE,  // a word the engine does not know: ignored without a reply
  CMD_PERFT, CMD_TEST, CMD_XBOARD, CMD_PROTOVER, CMD_TIME, CMD_OTIM, CMD_LEVEL, CMD_NEW, CMD_SETBOARD,
  CMD_QUIT, CMD_RANDOM, CMD_FORCE, CMD_HINT, CMD_WHITE, CMD_BLACK, CMD_SD, CMD_ST, CMD_NPS, CMD_HARD,
  CMD_EASY, CMD_ANALYZE, CMD_EXIT, CMD_STATUS, CMD_MEMORY, CMD_CORES, CMD_GO, CMD_UNDO, CMD_REMOVE,
  CMD_PING, CMD_RESULT, CMD_USERMOVE, CMD_MOVE_NOW, CMD_OPTION, CMD_EXCLUDE, CMD_INCLUDE,
};

// The command a first word names.
Command CommandOf(std::string_view word);
// The command of a whole line.
Command CommandOfLine(std::string_view line);
