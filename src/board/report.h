// Which protocol the engine speaks, and how its own lines are written in it:
// the comment lines (diagnostics), which every layer may print, and the
// book's move. The front end chooses the protocol; the thinking lines are the
// protocols' own (frontend/command_loop.cpp, frontend/uci.cpp).
#pragma once

#include "board/types.h"

enum Protocol : int {
  SPEAK_XBOARD,   // the xboard protocol and the console: comments are "# TEXT"
  SPEAK_UCI,      // UCI: comments are "info string TEXT"
};

// The protocol of this run: xboard until the first command is "uci".
extern Protocol Speaking;

// A comment line (printf format), written as the protocol writes comments, and flushed.
void PrintComment(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The book's move: "# Bookmove:move e2e4" for xboard, "info string book move e2e4" for UCI.
void PrintBookMove(Move move);
