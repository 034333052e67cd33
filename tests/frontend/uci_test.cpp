// The UCI session on a record of its own: options set through "setoption",
// and one "go" answered with its search's lines and exactly one bestmove.
#include "frontend/uci.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board/attacks.h"
#include "frontend/input.h"
#include "frontend/report.h"
#include "search/timer.h"
#include "search/tt.h"

namespace {

std::string Command(UciSession& uci, const char* line) {
  testing::internal::CaptureStdout();
  RunUciCommand(uci, line);
  return testing::internal::GetCapturedStdout();
}

int Count(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

class Uci : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitBoardTables();
  }
  // The input is a pipe that stays open and empty, as a GUI's that waits.
  void SetUp() override {
    ASSERT_TRUE(TTResize(16));
    ASSERT_EQ(pipe(ends_), 0);
    InputFrom(ends_[0]);
    StartUci(uci);
  }
  void TearDown() override {
    close(ends_[1]);
    close(ends_[0]);
    InputFrom(STDIN_FILENO);
  }
  int ends_[2] = {-1, -1};
  Session shared;
  UciSession uci{shared};
};

TEST_F(Uci, SetOptionReadsNamesOfSeveralWordsInAnyCase) {
  EXPECT_EQ(shared.options.moveOverheadMs, 10);  // UCI's own default
  EXPECT_EQ(Command(uci, "setoption name move overhead value 250"), "");
  EXPECT_EQ(shared.options.moveOverheadMs, 250);
  EXPECT_EQ(Command(uci, "setoption name MultiPV value 0"), "info string MultiPV 0: from 1 to 218; it is 1\n");
  EXPECT_EQ(Command(uci, "setoption name UCI_LimitStrength value true"), "");
  EXPECT_TRUE(shared.options.limitStrength);
}

TEST_F(Uci, AGoGivesItsLinesAndOneBestmove) {
  Command(uci, "position startpos moves e2e4");
  const std::string out = Command(uci, "go depth 3");
  EXPECT_NE(out.find("info depth 3 "), std::string::npos) << out;
  EXPECT_EQ(Count(out, "bestmove "), 1) << out;
  EXPECT_EQ(shared.last.depth, 3);
  EXPECT_EQ(Command(uci, "position startpos moves e2e5"),
            "info string position: illegal move e2e5: the position stays as it was\n");
}

}  // namespace
