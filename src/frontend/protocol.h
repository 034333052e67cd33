// Which protocol the engine speaks, and how its comment lines are written in
// it: a leaf of the front end with no game state, which the search and the
// book include to print their diagnostics and thinking.
#pragma once

#include "board/types.h"

enum Protocol : int {
  SPEAK_XBOARD,   // the xboard protocol and the console: comments are "# TEXT"
  SPEAK_UCI,      // UCI: comments are "info string TEXT"
  SPEAK_NOTHING,  // the "bench" run: no comment and no thinking is printed
};

// The protocol of this run: xboard until the first command is "uci".
extern Protocol Speaking;

// A comment line (printf format), written as the protocol writes comments, and flushed.
void PrintComment(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The book's move: "# Bookmove:move e2e4" for xboard, "info string book move e2e4" for UCI.
void PrintBookMove(Move move);
