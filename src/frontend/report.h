// Which protocol the engine speaks, and how the front end's own lines are
// written in it: the comment lines (diagnostics), and what the book said
// when it gave no move. The session records the protocol; the thinking
// lines and the book's move are the protocols' own
// (frontend/xboard_thinking.cpp, frontend/uci.cpp).
#pragma once

#include "book/book.h"

enum Protocol : int {
  SPEAK_XBOARD,   // the xboard protocol and the console: comments are "# TEXT"
  SPEAK_UCI,      // UCI: comments are "info string TEXT"
};

// A comment line (printf format), written as `protocol` writes comments, and flushed.
void PrintComment(Protocol protocol, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Why the book had no move, as a comment line: "no book.bin found" without a
// file, "No Scuh Book-KEY: KEY" for a position it does not hold (the text
// the engine has always printed, spelling included); nothing for a move or
// for entries that weigh nothing.
void PrintBookMiss(Protocol protocol, const BookProbe& probe);
