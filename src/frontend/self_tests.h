// The console self-tests "perft" and "test"; both end the process.
#pragma once

[[noreturn]] void RunPerft();
[[noreturn]] void RunTestSuite();
