// The xboard protocol's thinking lines, which the console's self-test
// prints too: "depth score time nodes move" after a header line, and in
// analysis the whole line of moves.
#pragma once

#include "search/search.h"

// A thinking line in the xboard form: depth, score, centiseconds, nodes and
// the move; and the book's move or why it had none. The context is not read
// (it is the search listener's).
void ShowThinking(void* context, const ThinkingLine& line);
// The same with the whole line of moves the table holds behind the best, as analysis shows it.
void ShowAnalysis(void* context, const ThinkingLine& line);
// "stat01: TIME NODES PLY MOVESLEFT TOTALMOVES MOVE", the time in centiseconds.
void PrintStatusLine(const SearchProgress& at);
