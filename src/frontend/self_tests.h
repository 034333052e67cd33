// The console self-tests "perft" and "test", which end the process, and the benchmark.
#pragma once

#include "frontend/session.h"

[[noreturn]] void RunPerft(Game& game);
[[noreturn]] void RunTestSuite(Session& session);
// "bench": the benchmark positions searched to their fixed depths, each from
// an empty table of the default size, without the book and without output;
// then one line, "N nodes X nps" (N, the node total, is the search's
// signature). Leaves the table empty; the game is not touched.
void RunBench();
