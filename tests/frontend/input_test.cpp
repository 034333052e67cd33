// The input buffer, read from a pipe handed to it: whole lines in order and
// each once, the protocol's limit (long lines split or refused whole), the
// lines a running search answers leaving the buffer while the others wait,
// a non-blocking descriptor, and a buffer that waiting lines fill.
#include "frontend/input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A pipe whose read end the buffer reads; the test writes into the other end,
// which holds a megabyte, so that no write of a test waits for the reader.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(ends_), 0);
    ASSERT_GE(fcntl(ends_[1], F_SETPIPE_SZ, 1 << 20), 1 << 20);
    InputFrom(ends_[0]);
    SetLineLimit(INPUT_BUFFER_SIZE - 1, LongLines::REFUSE);
  }
  void TearDown() override {
    if (ends_[1] >= 0) close(ends_[1]);
    close(ends_[0]);
    InputFrom(STDIN_FILENO);
  }
  void Write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(ends_[1], text.data() + done, text.size() - done);
      ASSERT_GT(n, 0);
      done += size_t(n);
    }
  }
  void End() {
    close(ends_[1]);
    ends_[1] = -1;
  }
  // Every line TakeLine gives until the end of input ("!" for a refused line).
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    InputLine line;
    while (TakeLine(line)) lines.push_back(line.refused ? "!" : std::string(line.text));
    return lines;
  }
  int ends_[2] = {-1, -1};
};

TEST_F(InputTest, LinesComeWholeInOrderAndTheLastNeedsNoLineEnd) {
  Write("uci\n\nisready\r\ngo depth 1");
  End();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"uci\n", "\n", "isready\r\n", "go depth 1"}));
}

TEST_F(InputTest, TheLimitSplitsOrRefusesALongLine) {
  struct Case { LongLines rule; size_t limit; std::vector<std::string> lines; };
  const std::string line = std::string(10, 'x') + "\n";
  const Case cases[] = {
      {LongLines::SPLIT, 4, {"xxxx", "xxxx", "xx\n", "ok\n"}},
      {LongLines::SPLIT, 11, {line, "ok\n"}},  // exactly the limit, line end included
      {LongLines::SPLIT, 10, {"xxxxxxxxxx", "\n", "ok\n"}},
      {LongLines::REFUSE, 11, {line, "ok\n"}},
      {LongLines::REFUSE, 10, {"!", "ok\n"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SetLineLimit(c.limit, c.rule);
    Write(line + "ok\n");
    End();
    EXPECT_EQ(Lines(), c.lines) << c.limit;
  }
}

// A line longer than the whole buffer, arriving while the reader waits: it is
// refused once, its rest is dropped as it comes, and the next line is whole.
TEST_F(InputTest, ALineLongerThanTheBufferIsRefusedWhole) {
  Write("isready\n" + std::string(INPUT_BUFFER_SIZE + 5000, 'y'));
  InputLine line;
  ASSERT_TRUE(TakeLine(line));
  EXPECT_EQ(line.text, "isready\n");
  ASSERT_TRUE(TakeLine(line));
  EXPECT_TRUE(line.refused);
  EXPECT_TRUE(line.text.empty());
  Write(std::string(3000, 'y') + "go depth 2\nstop\n");
  End();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"stop\n"}));
}

// While a search runs: it looks at each line once; the lines it answers
// leave, the ones it leaves wait for the command loop in their order.
TEST_F(InputTest, ASearchAnswersSomeLinesAndTheRestWait) {
  Write("position startpos\nisready\ndebug on\n");
  LookFromStart();
  TakeInReady();
  std::vector<std::string> seen;
  InputLine line;
  while (NextUnseenLine(line)) {
    seen.push_back(std::string(line.text));
    if (line.text == "isready\n") DropLastSeen();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"position startpos\n", "isready\n", "debug on\n"}));
  Write("stop\n");
  TakeInReady();
  ASSERT_TRUE(NextUnseenLine(line));
  EXPECT_EQ(line.text, "stop\n");
  EXPECT_FALSE(NextUnseenLine(line));
  EXPECT_TRUE(LineWaiting());
  EXPECT_FALSE(InputEnded());
  End();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"position startpos\n", "debug on\n", "stop\n"}));
  EXPECT_TRUE(InputEnded());
}

// A descriptor left non-blocking answers EAGAIN while nothing has come: that
// is no end of input.
TEST_F(InputTest, NothingYetOnANonBlockingDescriptorIsNoEnd) {
  ASSERT_EQ(fcntl(ends_[0], F_SETFL, fcntl(ends_[0], F_GETFL) | O_NONBLOCK), 0);
  EXPECT_FALSE(InputWaiting());
  EXPECT_FALSE(InputEnded());
  Write("ping 1\n");
  EXPECT_TRUE(InputWaiting());
  InputLine line;
  ASSERT_TRUE(TakeLine(line));
  EXPECT_EQ(line.text, "ping 1\n");
}

// A timed wait (a held move's) gives up with nothing there, and takes in
// what arrives, and the end of input; on a non-blocking descriptor too.
TEST_F(InputTest, ATimedWaitTakesInWhatArrivesOrGivesUp) {
  for (const bool nonBlocking : {false, true}) {
    if (nonBlocking) {
      ASSERT_EQ(fcntl(ends_[0], F_SETFL, fcntl(ends_[0], F_GETFL) | O_NONBLOCK), 0);
    }
    LookFromStart();
    InputLine line;
    WaitForInputFor(5);
    EXPECT_FALSE(NextUnseenLine(line)) << nonBlocking;
    EXPECT_FALSE(InputEnded()) << nonBlocking;
    Write("stop\n");
    WaitForInputFor(60000);  // returns as the line arrives
    ASSERT_TRUE(NextUnseenLine(line)) << nonBlocking;
    EXPECT_EQ(line.text, "stop\n");
    DropLastSeen();
    if (nonBlocking) break;
    TearDown();
    SetUp();
  }
  End();
  WaitForInputFor(60000);
  EXPECT_TRUE(InputEnded());
}

// Lines a search leaves waiting can fill the buffer: then nothing behind
// them can come in, which the search is told, and the command loop still
// gets every line.
TEST_F(InputTest, ABufferFullOfWaitingLinesIsStuck) {
  const std::string waiting = std::string(99, 'w') + "\n";
  std::string all;
  while (all.size() < INPUT_BUFFER_SIZE + 1000) all += waiting;
  all += "stop\n";
  const size_t count = all.size() / waiting.size();
  Write(all);  // the pipe holds what the full buffer cannot
  LookFromStart();
  TakeInReady();
  InputLine line;
  size_t seen = 0;
  while (NextUnseenLine(line)) ++seen;
  EXPECT_LT(seen, count);
  EXPECT_TRUE(InputStuck());
  End();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), count + 1);
  EXPECT_EQ(lines.back(), "stop\n");
}

}  // namespace
